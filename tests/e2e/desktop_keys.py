"""The keys a desktop user reaches for: F10 for the menu bar and Escape to
close a dialog, as on the desktops' own programs."""

import harness
from processes import wait_for


class DesktopKeysMixin:
    """For a TrainerTestCase whose display has a window manager or a compositor."""

    def menu_image(self, menu):
        return self.xs.grab(menu.x, menu.y, menu.width, menu.height)

    def painted_menu(self, menu):
        """The menu's image once it shows its items, in more than a few colours."""
        return wait_for(lambda: (lambda image: image if len(set(image.data)) > 8 else None)(self.menu_image(menu)),
                        harness.REACTION, "the menu to be painted", seen=self.describe)

    def close_menus_with_escape(self):
        self.xs.key("Escape")
        wait_for(lambda: not self.xs.menus(), harness.REACTION, "Escape to close the menu", seen=self.describe)

    @harness.keeping_evidence
    def test_f10_opens_the_menu_bar_and_after_escape_the_next_key_is_judged(self):
        self.xs.key("F10")
        self.wait_menu()
        self.close_menus_with_escape()
        self.wait_focus(self.main, "the main window to keep the focus")

        self.set_slowest_pace()
        target = self.start_exercise()
        before = self.settled()
        self.xs.key("F10")
        self.wait_menu()
        self.close_menus_with_escape()
        image = self.settled()
        self.assertEqual(self.marked_target(image), target, f"the target's key is marked again: "
                                                            f"{self.describe_marks(image)}")
        self.assertEqual(self.part(image, "pressed"), self.part(before, "pressed"), "F10 or Escape was typed")
        self.assert_same_errors(image, before, "after F10 and Escape")

        self.xs.key(harness.ENGLISH_KEYS[target])
        right = self.changed(image, ("pressed",), f"the typed {target} to show beside Нажато")
        self.assert_same_errors(right, before, f"after a right key ({target})")
        # One right key and nothing else typed: the lines agree, no second box.
        self.finish_exercise(mismatch=False)
        self.xs.close_window(self.main)
        self.assert_ended_cleanly()

    def open_about_from_the_keyboard(self):
        """About by F10: "?" is the menu right of Тренажер, and Up reaches its
        last item, О программе."""
        self.xs.key("F10")
        trainer_menu = self.wait_menu()
        self.xs.key("Right")
        help_menu = self.wait_menu(known={trainer_menu.window.id})
        # Each key once the one before has shown: wtype brings a keyboard map
        # of its own with every key, and a key sent before the program has
        # taken the last map may be read with the one before.
        before = self.painted_menu(help_menu)
        self.xs.key("Up")
        wait_for(lambda: self.menu_image(help_menu) != before, harness.REACTION, "Up to mark О программе",
                 seen=self.describe)
        self.xs.key("Return")
        return wait_for(lambda: self.xs.window_titled("О программе"), harness.REACTION, 'About, "О программе"',
                        seen=self.describe)

    @harness.keeping_evidence
    def test_escape_closes_about_and_the_main_window_is_active_again(self):
        about = self.open_about_from_the_keyboard()
        self.wait_focus(about, "About to take the keyboard focus")
        self.xs.key("Escape")
        self.wait_gone(about, "Escape to close About")
        self.wait_focus(self.main, "the main window to be active again")
        self.xs.close_window(self.main)
        self.assert_ended_cleanly()
