#pragma once
// The program's icon. Images show it from the moment they are built; the
// windows are given it once a window has shown a frame. Given earlier, Qt's
// X11 platform would draw it at four sizes for _NET_WM_ICON and send them all
// to the X server before it maps the first window, which would then show up a
// good millisecond later.
#include <QIcon>

namespace forms {

// Hands `icon` to the windows after the next frame that a window shows, or
// at once where one is on screen already. At the latest after
// kIconHandOverLatestMs: a window that the window manager keeps minimised
// shows no frame, and its task bar button is to have the icon all the same.
void SetProgramIcon(const QIcon& icon);

// The icon last set, whether the windows have it yet or not.
QIcon ProgramIcon();

inline constexpr int kIconHandOverLatestMs = 1000;

}  // namespace forms
