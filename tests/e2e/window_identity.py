"""How the trainer's windows present themselves on an X display: the desktop
entry that each names, the class by which desktops that match by class find
the entry, and the main window as the one that the others are transient for.
Read from the X server, while each window is up."""

import harness
from processes import wait_for

MAIN, REGULATOR, DETECTION = "Quoravex", "Регулятор скорости", "Автоопределение скорости"
ABOUT, START_BOX = "О программе", "Начало тренировки"


class WindowIdentityMixin:
    """For a TrainerTestCase on an X display: Xvfb, bare or with a window
    manager, or XWayland."""

    maxDiff = None  # the whole of what each window showed, on a failure

    def open_about(self):
        """About, by clicks on the "?" menu."""
        self.choose(self.open_menu("?"), 1, 2)  # Помощь, О программе
        return wait_for(lambda: self.xs.window_titled(ABOUT), harness.REACTION, f'About, "{ABOUT}"',
                        seen=self.describe)

    def shown(self, title, window):
        """What the display shows of a window of the trainer while it is up:
        the desktop entry it names, its class, the sizes of its icon's
        pictures, and the window it is transient for."""
        return self.xs.desktop_identity(window) + (self.xs.icon_sizes(window), self.xs.transient_for(window))

    def each_window(self):
        """Shows the regulator, the auto-detection window, About and the
        start box in turn, each from the main window and taking the focus;
        what `shown` saw of each and of the main window, by title."""
        seen = {MAIN: self.shown(MAIN, self.main)}

        def look(title, window, close):
            self.wait_focus(window, f'"{title}" to take the keyboard focus')
            seen[title] = self.shown(title, window)
            close(window)
            self.wait_gone(window, f'"{title}" to close')
            self.wait_focus(self.main, "the main window to be active again")

        look(REGULATOR, self.open_regulator(), self.xs.close_window)
        look(DETECTION, self.xs.hold("ctrl", "a", lambda: wait_for(
            lambda: self.xs.window_titled(DETECTION), harness.REACTION, f'Ctrl+A to show "{DETECTION}"',
            seen=self.describe)), self.xs.close_window)
        look(ABOUT, self.open_about(), self.xs.close_window)
        look(START_BOX, self.wait_start_box(("ctrl", "s")), lambda box: self.xs.key("Return"))
        return seen

    @harness.keeping_evidence
    def test_every_window_names_the_desktop_entry_shows_the_icon_and_the_others_are_transient_for_the_main_one(self):
        entry, startup_class = harness.desktop_entry()
        self.assertIsNotNone(startup_class, "the desktop entry has a StartupWMClass")
        self.wait_first_key_marked()
        seen = self.each_window()
        # The class stays the program's name and title: the entry's
        # StartupWMClass is its instance part. The icon comes at the sizes Qt
        # draws a picture of no fixed size at.
        named = (entry, entry, (startup_class, "Quoravex"), ((16, 16), (32, 32), (64, 64), (128, 128)))
        self.assertEqual(seen, {MAIN: named + (None,), REGULATOR: named + (self.main.id,),
                                DETECTION: named + (self.main.id,), ABOUT: named + (self.main.id,),
                                START_BOX: named + (self.main.id,)},
                         f"(_KDE_NET_WM_DESKTOP_FILE, _GTK_APPLICATION_ID, WM_CLASS, _NET_WM_ICON sizes, "
                         f"WM_TRANSIENT_FOR) of each window; the main window is {self.main.id:#x}")
        self.xs.close_window(self.main)
        self.assert_ended_cleanly()
