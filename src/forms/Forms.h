#pragma once
// Windows and the application object.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Component.h"
#include "Controls.h"
#include "Layout.h"
#include "Menus.h"
#include "SysUtils.h"
#include "Timer.h"

class QWidget;
class TApplication;

class TForm : public TComponent {
 public:
  explicit TForm(AnsiString name);
  ~TForm() override;

  AnsiString Caption() const;
  int Left() const;
  int Top() const;
  int ClientWidth() const;
  int ClientHeight() const;
  TBorderStyle BorderStyle() const { return border_; }
  bool Visible() const;
  // Shows the window, or brings it to the front when it is shown already.
  void Show();
  void Hide();

  // The component of that name, or nullptr.
  TComponent* FindComponent(const AnsiString& name) const;
  const std::vector<std::unique_ptr<TComponent>>& Components() const { return components_; }
  TMainMenu* Menu() const { return menu_; }

  // Runs once the window is built; the window's create handler.
  TNotifyEvent OnCreate;

  QWidget* Window() const;  // for the form library and its tests
  QWidget* Client() const;

 protected:
  // The window's stored layout, built by Build().
  virtual const TFormLayout& StoredLayout() const = 0;
  // After the build: take the components into members and bind the events.
  virtual void Loaded() {}

  // The component of that name and kind; EComponentError when there is none.
  template <class T>
  T& Get(const char* name) const {
    if (auto* found = dynamic_cast<T*>(FindComponent(name))) return *found;
    throw EComponentError(AnsiString("Компонент не найден: "_cp) + name);
  }

 private:
  friend class TApplication;
  class Builder;
  void Build();

  std::unique_ptr<QWidget> window_;
  QWidget* client_ = nullptr;
  TMainMenu* menu_ = nullptr;
  TBorderStyle border_ = TBorderStyle::Single;
  std::vector<std::unique_ptr<TComponent>> components_;
  // The components by name in capitals: FindComponent is on the key path.
  std::unordered_map<std::string, TComponent*> byName_;
  void AddComponent(std::unique_ptr<TComponent> component);
};

enum : int { MB_OK = 0x00, MB_ICONSTOP = 0x10, MB_ICONINFORMATION = 0x40 };
enum : int { IDOK = 1 };

class TApplication : public TComponent {
 public:
  TApplication();
  ~TApplication() override;

  // Brings up the GUI; Qt gets only the program's name as its arguments.
  void Initialize();
  const AnsiString& Title() const { return title_; }
  void SetTitle(const AnsiString& title);
  // The program icon as SVG text: the windows' icon and the picture of images
  // that show it, drawn at the size and pixel ratio of each.
  void SetIcon(const char* svg);
  // The program's desktop entry, by its name without ".desktop"
  // ("org.example.Program"): every window names it to the desktop, which
  // finds the program's name and icon there. Before the first window is created.
  void SetDesktopEntry(const AnsiString& id);

  // Allocates the window into `reference`, builds it from its stored layout,
  // then runs its create handler. The first window created is the main window.
  // A window whose layout fails to build is freed and `reference` set to null.
  template <class T>
  void CreateForm(T*& reference) {
    auto form = std::make_unique<T>();
    reference = form.get();
    try {
      static_cast<TForm&>(*form).Build();
    } catch (...) {
      reference = nullptr;
      throw;
    }
    Adopt(std::move(form));
  }
  TForm* MainForm() const { return main_; }

  // Shows the main window and runs the message loop until it ends.
  void Run();
  // Ends the message loop.
  void Terminate();

  // The exception display: a modal box titled with the application title.
  void ShowException(const std::exception& error);
  // A modal message box; flags as MB_*. When it closes, the window that was
  // active before is active again with its focus where it was.
  int MessageBox(const AnsiString& text, const AnsiString& caption, int flags);

  // Releases the windows; the application can be initialised again (for tests).
  void DestroyForms();

 private:
  // Takes a built window: the main one if it is the first, then its create handler.
  void Adopt(std::unique_ptr<TForm> form);

  AnsiString title_;
  std::vector<std::unique_ptr<TForm>> forms_;
  TForm* main_ = nullptr;

  friend class TForm;
};

extern TApplication* Application;
