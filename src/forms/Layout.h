#pragma once
// A window's stored layout as data: the window, its components in creation
// order, and its menu. The form library builds the window from it.
#include <optional>
#include <span>

#include "Graphics.h"

enum class TBorderStyle {
  Single,      // fixed size; system menu, minimise and close boxes
  ToolWindow,  // small caption with a close box; fixed size
  Dialog,      // fixed size; close box only
};

enum class TFormPosition { Designed, ScreenCenter };

struct TFormDecl {
  const char* Caption = "";  // UTF-8
  int ClientWidth = 0;
  int ClientHeight = 0;
  int Left = 0;  // screen position of the window, for TFormPosition::Designed
  int Top = 0;
  TBorderStyle Border = TBorderStyle::Single;
  TFormPosition Position = TFormPosition::Designed;
  TFontDecl Font = {};
  const char* MenuName = nullptr;  // the main menu component, when the window has one
};

enum class TKind { Label, Button, Edit, RichEdit, TrackBar, Panel, Image, Timer };
enum class TAlignment { Left, Right };

struct TComponentDecl {
  TKind Kind;
  const char* Name;
  int Left = 0, Top = 0, Width = 0, Height = 0;
  const char* Caption = "";  // caption or text, UTF-8; "\n" separates lines of a rich-text box
  std::optional<TFontDecl> Font = std::nullopt;  // the window's font when absent
  int TabOrder = -1;                              // -1: not on the Tab path
  const char* Parent = nullptr;                   // a panel of the same window
  bool Visible = true;
  bool ReadOnly = false;
  int MaxLength = 32767;                          // edit fields: characters at most; 0 for no limit
  bool AutoSize = false;                          // labels sized to their text
  bool WordWrap = false;                          // labels wrapped within their width
  TAlignment Alignment = TAlignment::Left;
  std::optional<TColor> Color = std::nullopt;     // background
  bool Border = true;                             // edit fields and rich-text boxes
  bool Default = false;                           // the button that Enter presses
  const char* AccessibleName = nullptr;           // the name a screen reader speaks, for a control whose
                                                  // caption says nothing or that has none
  bool ProgramIcon = false;                       // images: show the program icon
  int Min = 0, Max = 10, Position = 0, Frequency = 1;  // track bars
  bool Enabled = true;                            // timers
  int Interval = 1000;                            // timers, in milliseconds
  const char* LabelledBy = nullptr;   // a label of the same window whose text names the control
  const char* DescribedBy = nullptr;  // a label or text box of the same window whose text describes
                                      // the control: read with it, announced when it changes
};

struct TMenuDecl {
  const char* Name;
  const char* Parent;  // nullptr: directly on the menu bar
  const char* Caption; // UTF-8, "&" marks the access key
  const char* ShortCut = nullptr;  // "Ctrl+S"
  bool Enabled = true;
  bool Checked = false;
  const char* Hint = "";
};

struct TFormLayout {
  TFormDecl Form;
  std::span<const TComponentDecl> Components;
  std::span<const TMenuDecl> Menu = {};
};
