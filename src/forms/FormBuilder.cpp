#include "FormBuilder.h"

#include <QApplication>
#include <QMenuBar>
#include <QScreen>
#include <QSlider>
#include <QTextEdit>
#include <algorithm>
#include <limits>
#include <optional>
#include <map>
#include <utility>

#include "qt/Accessibility.h"
#include "qt/AppIcon.h"
#include "qt/ControlColors.h"
#include "qt/QtText.h"
#include "qt/Widgets.h"

namespace forms {
namespace {

Qt::WindowFlags FlagsOf(TBorderStyle border) {
  const Qt::WindowFlags common = Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
  switch (border) {
    case TBorderStyle::Single:
      return Qt::Window | common | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint;
    case TBorderStyle::ToolWindow: return Qt::Tool | common;
    case TBorderStyle::Dialog: return Qt::Dialog | common;
  }
  return Qt::Window;
}

// Layout text is UTF-8 in the sources; it must have a Windows-1251 form.
QString FromLayout(const char* utf8) {
  const QString text = QString::fromUtf8(utf8 ? utf8 : "");
  if (ToQt(FromQt(text)) != text)
    throw EComponentError(AnsiString("Текст без формы Windows-1251 в макете окна: "_cp) + FromQt(text));
  return text;
}

}  // namespace
}  // namespace forms

using namespace forms;

void TForm::Builder::Run(const TFormLayout& layout) {
  BuildWindow(layout.Form, !layout.Menu.empty());
  for (const TComponentDecl& decl : layout.Components) BuildComponent(decl);
  for (const TComponentDecl& decl : layout.Components) Relate(decl);
  if (!layout.Menu.empty()) BuildMenu(layout.Form, layout.Menu);
  FitMenuBar();

  std::stable_sort(tabOrder_.begin(), tabOrder_.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 1; i < tabOrder_.size(); ++i)
    QWidget::setTabOrder(tabOrder_[i - 1].second, tabOrder_[i].second);
}

void TForm::Builder::BuildWindow(const TFormDecl& decl, bool hasMenu) {
  form_.border_ = decl.Border;
  auto window = std::make_unique<FormWindow>(FlagsOf(decl.Border));
  window->mainWindow = [] {
    const TForm* main = Application->MainForm();
    return main != nullptr ? main->Window() : nullptr;
  };
  window->closed = [form = &form_] {
    if (Application->MainForm() == form) Application->Terminate();
  };
  window->setWindowTitle(FromLayout(decl.Caption));
  windowFont_ = MakeFont(decl.Font);
  window->setFont(windowFont_);

  if (hasMenu) new QMenuBar(window.get());
  form_.client_ = new QWidget(window.get());
  form_.client_->setGeometry(0, 0, decl.ClientWidth, decl.ClientHeight);
  window->setFixedSize(decl.ClientWidth, decl.ClientHeight);

  if (decl.Position == TFormPosition::ScreenCenter) {
    const QRect screen = QApplication::primaryScreen()->availableGeometry();
    window->move(screen.center() - window->rect().center());
  } else {
    window->move(decl.Left, decl.Top);
  }
  form_.window_ = std::move(window);
}

// The client area keeps its size below the menu bar; the window grows by the bar.
void TForm::Builder::FitMenuBar() {
  auto* bar = form_.window_->findChild<QMenuBar*>();
  if (bar == nullptr) return;
  bar->setNativeMenuBar(false);
  const int height = bar->sizeHint().height();
  bar->setGeometry(0, 0, form_.client_->width(), height);
  form_.client_->move(0, height);
  form_.window_->setFixedSize(form_.client_->width(), form_.client_->height() + height);
}

QWidget* TForm::Builder::ParentOf(const TComponentDecl& decl) const {
  if (decl.Parent == nullptr) return form_.client_;
  auto* panel = dynamic_cast<TPanel*>(form_.FindComponent(decl.Parent));
  if (panel == nullptr)
    throw EComponentError(AnsiString("Нет панели для компонента "_cp) + decl.Name + ": " + decl.Parent);
  return panel->Widget();
}

void TForm::Builder::Place(QWidget* widget, const TComponentDecl& decl) const {
  widget->setFont(decl.Font ? MakeFont(*decl.Font) : windowFont_);
  widget->setGeometry(decl.Left, decl.Top, decl.Width, decl.Height);
  widget->setVisible(decl.Visible);
  widget->setObjectName(QString::fromLatin1(decl.Name));
}

void TForm::Builder::Adopt(std::unique_ptr<TComponent> component) {
  if (form_.FindComponent(component->Name()) != nullptr)
    throw EComponentError(AnsiString("Компонент с этим именем уже есть: "_cp) + component->Name());
  form_.AddComponent(std::move(component));
}

FormWindow& TForm::Builder::Window() const { return static_cast<FormWindow&>(*form_.window_); }

void TForm::Builder::Finish(QWidget* widget, const TComponentDecl& d, std::unique_ptr<TComponent> control,
                            bool fillsBackground) {
  if (d.Color) widget->setAutoFillBackground(fillsBackground);
  // Shown readable on the palette in force, and kept so (ControlColors.h).
  SetControlColors(widget, d.Font ? std::optional(d.Font->Color) : std::nullopt, d.Color);
  if (d.AccessibleName) widget->setAccessibleName(FromLayout(d.AccessibleName));
  if (d.TabOrder >= 0) tabOrder_.emplace_back(d.TabOrder, widget);
  else widget->setFocusPolicy(Qt::NoFocus);
  Adopt(std::move(control));
}

void TForm::Builder::BuildComponent(const TComponentDecl& d) {
  switch (d.Kind) {
    case TKind::Label: return BuildLabel(d);
    case TKind::Button: return BuildButton(d);
    case TKind::Edit: return BuildEdit(d);
    case TKind::RichEdit: return BuildRichEdit(d);
    case TKind::TrackBar: return BuildTrackBar(d);
    case TKind::Panel: return BuildPanel(d);
    case TKind::Image: return BuildImage(d);
    case TKind::Timer: return BuildTimer(d);
  }
}

void TForm::Builder::BuildLabel(const TComponentDecl& d) {
  QWidget* parent = ParentOf(d);
  auto* label = new Label(FromLayout(d.Caption), parent);
  label->setAlignment((d.Alignment == TAlignment::Right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
  label->autoSize = d.AutoSize;
  label->setWordWrap(d.WordWrap);
  auto component = std::make_unique<TLabel>(d.Name, &form_, label);
  Place(label, d);
  if (d.AutoSize) label->adjustSize();
  Finish(label, d, std::move(component), false);  // a label's background is its parent's
}

void TForm::Builder::BuildButton(const TComponentDecl& d) {
  QWidget* parent = ParentOf(d);
  auto* button = new KeyButton(parent);
  button->setText(FromLayout(d.Caption));
  button->setAutoDefault(false);
  button->setFocusPolicy(Qt::StrongFocus);
  if (d.AccessibleName == nullptr) button->setAccessibleName(button->text());
  button->nameFollowsCaption = d.AccessibleName == nullptr;
  if (d.Default) Window().defaultButton = button;
  auto component = std::make_unique<TButton>(d.Name, &form_, button);
  Place(button, d);
  Finish(button, d, std::move(component));
}

void TForm::Builder::BuildEdit(const TComponentDecl& d) {
  QWidget* parent = ParentOf(d);
  auto* edit = new LineEdit(parent);
  edit->setText(FromLayout(d.Caption));
  edit->setReadOnly(d.ReadOnly);
  edit->setMaxLength(d.MaxLength > 0 ? d.MaxLength : std::numeric_limits<int>::max());
  edit->setFrame(d.Border);
  auto component = std::make_unique<TEdit>(d.Name, &form_, edit);
  Place(edit, d);
  Finish(edit, d, std::move(component));
}

void TForm::Builder::BuildRichEdit(const TComponentDecl& d) {
  QWidget* parent = ParentOf(d);
  auto* rich = new QTextEdit(parent);
  rich->setPlainText(FromLayout(d.Caption));
  rich->setReadOnly(d.ReadOnly);
  if (!d.Border) rich->setFrameShape(QFrame::NoFrame);
  auto component = std::make_unique<TRichEdit>(d.Name, &form_, rich);
  Place(rich, d);
  Finish(rich, d, std::move(component));
}

void TForm::Builder::BuildTrackBar(const TComponentDecl& d) {
  QWidget* parent = ParentOf(d);
  auto* slider = new QSlider(Qt::Horizontal, parent);
  slider->setRange(d.Min, d.Max);
  slider->setValue(d.Position);
  slider->setSingleStep(1);
  slider->setPageStep(1);
  slider->setTickInterval(d.Frequency);
  slider->setTickPosition(QSlider::TicksBelow);
  auto component = std::make_unique<TTrackBar>(d.Name, &form_, slider);
  Place(slider, d);
  Finish(slider, d, std::move(component));
}

void TForm::Builder::BuildPanel(const TComponentDecl& d) {
  QWidget* parent = ParentOf(d);
  auto* frame = new QFrame(parent);
  frame->setFrameStyle(QFrame::Box | QFrame::Sunken);  // lowered outer, raised inner bevel
  auto component = std::make_unique<TPanel>(d.Name, &form_, frame);
  Place(frame, d);
  Finish(frame, d, std::move(component));
}

void TForm::Builder::BuildImage(const TComponentDecl& d) {
  QWidget* parent = ParentOf(d);
  auto* image = new ImageBox(parent);
  auto component = std::make_unique<TImage>(d.Name, &form_, image);
  Place(image, d);
  if (d.ProgramIcon) image->SetPicture(forms::ProgramIcon());  // drawn for its placed size
  Finish(image, d, std::move(component));
}

void TForm::Builder::BuildTimer(const TComponentDecl& d) {
  auto timer = std::make_unique<TTimer>(d.Name);
  timer->SetInterval(d.Interval);
  timer->SetEnabled(d.Enabled);
  Adopt(std::move(timer));
}

// Names and descriptions taken from other components, built by now.
void TForm::Builder::Relate(const TComponentDecl& d) {
  auto related = [&](const char* name) -> QWidget* {
    auto* control = dynamic_cast<TControl*>(form_.FindComponent(name));
    if (control == nullptr)
      throw EComponentError(AnsiString("Нет компонента для описания "_cp) + d.Name + ": " + name);
    return control->Widget();
  };
  if (d.LabelledBy == nullptr && d.DescribedBy == nullptr) return;
  QWidget* widget = static_cast<TControl&>(*form_.FindComponent(d.Name)).Widget();
  if (d.LabelledBy) {
    auto* label = qobject_cast<QLabel*>(related(d.LabelledBy));
    if (label == nullptr) throw EComponentError(AnsiString("Не метка: "_cp) + d.LabelledBy);
    label->setBuddy(widget);  // Qt names a control by the label that is its buddy
  }
  if (d.DescribedBy) Describe(widget, related(d.DescribedBy));
}

void TForm::Builder::BuildMenu(const TFormDecl& formDecl, std::span<const TMenuDecl> menu) {
  auto* bar = form_.window_->findChild<QMenuBar*>();
  auto mainMenu = std::make_unique<TMainMenu>(formDecl.MenuName ? formDecl.MenuName : "MainMenu");
  form_.menu_ = mainMenu.get();
  Adopt(std::move(mainMenu));

  auto hasChildren = [&](const char* name) {
    return std::any_of(menu.begin(), menu.end(),
                       [&](const TMenuDecl& m) { return m.Parent && AnsiString(m.Parent) == AnsiString(name); });
  };
  std::map<std::string, QMenu*> submenus;
  for (const TMenuDecl& m : menu) {
    const QString caption = FromLayout(m.Caption);
    TMenuItem* parent = nullptr;
    QMenu* container = nullptr;
    if (m.Parent) {
      parent = dynamic_cast<TMenuItem*>(form_.FindComponent(m.Parent));
      const auto found = submenus.find(m.Parent);
      if (parent == nullptr || found == submenus.end())
        throw EComponentError(AnsiString("Нет меню для пункта "_cp) + m.Name + ": " + m.Parent);
      container = found->second;
    }
    QAction* action = nullptr;
    if (hasChildren(m.Name)) {
      QMenu* sub = container ? container->addMenu(caption) : bar->addMenu(caption);
      submenus[m.Name] = sub;
      action = sub->menuAction();
    } else {
      action = container ? container->addAction(caption) : bar->addAction(caption);
    }
    if (m.ShortCut) action->setShortcut(QKeySequence(QString::fromLatin1(m.ShortCut)));
    action->setEnabled(m.Enabled);

    auto item = std::make_unique<TMenuItem>(m.Name, parent, action);
    item->SetChecked(m.Checked);
    item->SetHint(FromQt(FromLayout(m.Hint)));
    if (parent) parent->AddItem(item.get());
    else form_.menu_->AddItem(item.get());
    Adopt(std::move(item));
  }
}
