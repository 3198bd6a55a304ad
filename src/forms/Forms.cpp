#include "Forms.h"

#include <QApplication>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <cstdio>
#include <cstdlib>

#include "DisplayChoice.h"
#include "FormBuilder.h"
#include "qt/Accessibility.h"
#include "qt/AppIcon.h"
#include "qt/DisplayWake.h"
#include "qt/KeyboardGroups.h"
#include "qt/MenuKeys.h"
#include "qt/QtText.h"
#include "qt/QtTranslation.h"
#include "qt/SvgIcon.h"
#include "qt/Widgets.h"
#include "qt/WindowSystem.h"

TForm::TForm(AnsiString name) : TComponent(std::move(name)) {}
// Defined here because unique_ptr needs the complete QWidget to delete it, and the header only
// declares that class.
TForm::~TForm() = default;

AnsiString TForm::Caption() const { return forms::FromQt(window_->windowTitle()); }
int TForm::Left() const { return window_->x(); }
int TForm::Top() const { return window_->y(); }
int TForm::ClientWidth() const { return client_->width(); }
int TForm::ClientHeight() const { return client_->height(); }
bool TForm::Visible() const { return window_->isVisible(); }
QWidget* TForm::Window() const { return window_.get(); }
QWidget* TForm::Client() const { return client_; }

void TForm::Show() { forms::ShowInFront(window_.get()); }

void TForm::Hide() { window_->hide(); }

namespace {

// Names are found ignoring the case of Latin letters.
std::string NameKey(const AnsiString& name) {
  std::string key = name.Bytes();
  for (char& c : key) c = UpCase(c);
  return key;
}

}  // namespace

TComponent* TForm::FindComponent(const AnsiString& name) const {
  const auto found = byName_.find(NameKey(name));
  return found == byName_.end() ? nullptr : found->second;
}

void TForm::AddComponent(std::unique_ptr<TComponent> component) {
  // Registered before the move, which leaves `component` null. The raw pointer stays valid as
  // components_ grows, since only the unique_ptrs are moved.
  byName_.emplace(NameKey(component->Name()), component.get());  // the first of a name stays found
  components_.push_back(std::move(component));
}

void TForm::Build() {
  // The layout runs before Loaded, so that Get can already find the components by name. A
  // constructor could not do this: the derived StoredLayout is not reachable there yet.
  Builder(*this).Run(StoredLayout());
  Loaded();
}

// ---------------------------------------------------------------------------

// Never destroyed: the windows live until the process ends, and tearing them
// down after Qt's own globals are gone would crash at exit.
TApplication* Application = new TApplication;

// Stops exceptions here so that none unwinds through Qt's event loop. One that escapes
// ShowException meets the noexcept and ends the program.
void DispatchEvent(const std::function<void()>& handler) noexcept {
  try {
    handler();
  } catch (const std::exception& error) {
    Application->ShowException(error);
  } catch (...) {
    Application->ShowException(Exception(""));
  }
}

TApplication::TApplication() : TComponent("Application") {}
TApplication::~TApplication() = default;

void TApplication::Initialize() {
  if (QApplication::instance() == nullptr) {
    // The program's name is all that Qt sees of the command line, and the
    // platform when the environment leaves it open. An argument rather than
    // QT_QPA_PLATFORM, which the programs the trainer starts would inherit.
    static char name[] = "quoravex";
    static char option[] = "-platform";
    static char platform[16] = "";
    static char* argv[] = {name, option, platform, nullptr};
    static int argc = 1;
    if (const char* preferred = forms::EnvironmentPlatform().platform) {
      std::snprintf(platform, sizeof platform, "%s", preferred);
      argc = 3;
    }
    new QApplication(argc, argv);
    forms::ReleaseDisplayProbes();
    forms::WatchTheWindowSystem();
    forms::TranslateQtIntoRussian();
    forms::InstallMenuKeys(forms::CharactersOfKey);
    forms::WakeWithTheDisplay();
  }
  QApplication::setStyle(QStringLiteral("Fusion"));
  QApplication::setQuitOnLastWindowClosed(false);
  // A steady caret: a blinking one wakes the idle program several times a second.
  QApplication::setCursorFlashTime(0);
  forms::InstallAccessibility();
}

void TApplication::SetTitle(const AnsiString& title) {
  title_ = title;
  QApplication::setApplicationName(forms::ToQt(title));
}

void TApplication::SetIcon(const char* svg) { forms::SetProgramIcon(forms::SvgIcon(QByteArray(svg))); }

void TApplication::SetDesktopEntry(const AnsiString& id) { forms::NameDesktopEntry(forms::ToQt(id)); }

void TApplication::Adopt(std::unique_ptr<TForm> form) {
  // The reference outlives the move, which transfers ownership but not the object. The form is
  // stored and main_ set before OnCreate, so the handler can already use MainForm(). An exception
  // from the handler reaches CreateForm's caller, and the form stays owned here.
  TForm& built = *form;
  forms_.push_back(std::move(form));
  if (main_ == nullptr) main_ = &built;
  if (built.OnCreate) built.OnCreate(&built);
}

void TApplication::Run() {
  if (main_ == nullptr) return;
  main_->Show();
  QApplication::exec();
}

void TApplication::Terminate() { QApplication::exit(0); }

void TApplication::DestroyForms() {
  forms_.clear();
  // Cleared with the forms, or it would dangle and the next adopted form would not become the main
  // one.
  main_ = nullptr;
}

void TApplication::ShowException(const std::exception& error) {
  const auto* own = dynamic_cast<const Exception*>(&error);
  MessageBox(own ? own->Message() : AnsiString(error.what()), title_, MB_OK | MB_ICONSTOP);
}

int TApplication::MessageBox(const AnsiString& text, const AnsiString& caption, int flags) {
  QWidget* before = forms::WindowBeforeBox();
  QPointer<QWidget> window = before;
  QPointer<QWidget> focus = before ? before->focusWidget() : nullptr;

  QMessageBox::Icon icon = QMessageBox::NoIcon;
  if ((flags & 0xF0) == MB_ICONINFORMATION) icon = QMessageBox::Information;
  if ((flags & 0xF0) == MB_ICONSTOP) icon = QMessageBox::Critical;
  QMessageBox box(icon, forms::ToQt(caption), forms::ToQt(text), QMessageBox::Ok, before);
  box.setTextFormat(Qt::PlainText);
  // The text is a label that takes no focus: a screen reader reads a box's
  // labels when the box comes up, but not one that could hold the focus,
  // which the style's selectable text would make it (Orca 51 skips those).
  box.setTextInteractionFlags(Qt::NoTextInteraction);
  box.exec();

  forms::HandBackAfterBox(window, focus);
  return IDOK;
}
