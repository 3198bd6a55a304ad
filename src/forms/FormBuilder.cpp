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
  window->setWindowIcon(QApplication::windowIcon());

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

void TForm::Builder::BuildComponent(const TComponentDecl& d) {
  QWidget* parent = d.Kind == TKind::Timer ? nullptr : ParentOf(d);
  const QString caption = FromLayout(d.Caption);
  QWidget* widget = nullptr;
  std::unique_ptr<TComponent> component;

  switch (d.Kind) {
    case TKind::Label: {
      auto* label = new Label(caption, parent);
      label->setAlignment((d.Alignment == TAlignment::Right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
      label->autoSize = d.AutoSize;
      label->setWordWrap(d.WordWrap);
      widget = label;
      component = std::make_unique<TLabel>(d.Name, &form_, widget);
      break;
    }
    case TKind::Button: {
      auto* button = new KeyButton(parent);
      button->setText(caption);
      button->setAutoDefault(false);
      button->setFocusPolicy(Qt::StrongFocus);
      button->setAccessibleName(d.AccessibleName ? FromLayout(d.AccessibleName) : caption);
      button->nameFollowsCaption = d.AccessibleName == nullptr;
      if (d.Default) static_cast<FormWindow*>(form_.window_.get())->defaultButton = button;
      widget = button;
      auto owned = std::make_unique<TButton>(d.Name, &form_, widget);
      TButton* control = owned.get();
      button->typing = [control] { return static_cast<bool>(control->OnKeyPress); };
      button->typed = [control](char& key) {
        if (control->OnKeyPress) DispatchEvent([&] { control->OnKeyPress(control, key); });
      };
      QObject::connect(button, &QPushButton::clicked, [control] {
        if (control->OnClick) DispatchEvent([control] { control->OnClick(control); });
      });
      component = std::move(owned);
      break;
    }
    case TKind::Edit: {
      auto* edit = new LineEdit(parent);
      edit->setText(caption);
      edit->setReadOnly(d.ReadOnly);
      edit->setMaxLength(d.MaxLength > 0 ? d.MaxLength : std::numeric_limits<int>::max());
      edit->setFrame(d.Border);
      widget = edit;
      component = std::make_unique<TEdit>(d.Name, &form_, widget);
      break;
    }
    case TKind::RichEdit: {
      auto* rich = new QTextEdit(parent);
      rich->setPlainText(caption);
      rich->setReadOnly(d.ReadOnly);
      if (!d.Border) rich->setFrameShape(QFrame::NoFrame);
      widget = rich;
      component = std::make_unique<TRichEdit>(d.Name, &form_, widget);
      break;
    }
    case TKind::TrackBar: {
      auto* slider = new QSlider(Qt::Horizontal, parent);
      slider->setRange(d.Min, d.Max);
      slider->setValue(d.Position);
      slider->setSingleStep(1);
      slider->setPageStep(1);
      slider->setTickInterval(d.Frequency);
      slider->setTickPosition(QSlider::TicksBelow);
      widget = slider;
      component = std::make_unique<TTrackBar>(d.Name, &form_, widget);
      break;
    }
    case TKind::Panel: {
      auto* frame = new QFrame(parent);
      frame->setFrameStyle(QFrame::Box | QFrame::Sunken);  // lowered outer, raised inner bevel
      widget = frame;
      component = std::make_unique<TPanel>(d.Name, &form_, widget);
      break;
    }
    case TKind::Image: {
      auto* image = new ImageBox(parent);
      widget = image;
      component = std::make_unique<TImage>(d.Name, &form_, widget);
      break;
    }
    case TKind::Timer: {
      auto timer = std::make_unique<TTimer>(d.Name);
      timer->SetInterval(d.Interval);
      timer->SetEnabled(d.Enabled);
      component = std::move(timer);
      break;
    }
  }

  if (widget != nullptr) {
    Place(widget, d);
    if (d.Kind == TKind::Image && d.ProgramIcon) static_cast<ImageBox*>(widget)->SetPicture(QApplication::windowIcon());
    if (d.Kind == TKind::Label && d.AutoSize) widget->adjustSize();
    if (d.Color) widget->setAutoFillBackground(d.Kind != TKind::Label);
    // Shown readable on the palette in force, and kept so (ControlColors.h).
    SetControlColors(widget, d.Font ? std::optional(d.Font->Color) : std::nullopt, d.Color);
    if (d.AccessibleName && d.Kind != TKind::Button) widget->setAccessibleName(FromLayout(d.AccessibleName));
    if (d.TabOrder >= 0) tabOrder_.emplace_back(d.TabOrder, widget);
    else widget->setFocusPolicy(Qt::NoFocus);
  }
  Adopt(std::move(component));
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
