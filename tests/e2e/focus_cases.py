"""Focus cases that only a window manager makes: the trainer's windows
stacked and activated by it, not by the program."""

import harness


class CoveredRegulatorMixin:
    """For a TrainerTestCase whose display has a window manager that raises
    a window on a click."""

    @harness.keeping_evidence
    def test_ctrl_u_on_the_covered_regulator_leaves_the_main_window_typing_afterwards(self):
        self.set_slowest_pace()
        self.start_exercise()
        before = self.settled()
        self.xs.key("q")
        one_error = self.changed(before, ("errors",), "the error counter to count the wrong key Q")

        regulator = self.open_regulator()
        self.wait_focus(regulator, "the regulator to take the keyboard focus")
        x, y = self.client()
        self.xs.click(x + harness.PICTURE[0], y + harness.PICTURE[1])
        self.wait_focus(self.main, "the main window to take the focus back")
        rx, ry, rwidth, rheight = self.xs.geometry(regulator)
        mx, my, mwidth, mheight = self.xs.geometry(self.main)
        self.assertTrue(mx <= rx and rx + rwidth <= mx + mwidth and my <= ry and ry + rheight <= my + mheight,
                        f"the regulator lies within the main window's area: {self.xs.describe_windows()}")

        # A window manager may refuse to activate a window that is shown
        # already (sway marks it urgent instead); one shown anew it puts forward.
        self.xs.key("ctrl+u")
        self.wait_focus(regulator, "Ctrl+U to bring the covered regulator forward with the focus")
        self.xs.close_window(regulator)
        self.wait_gone(regulator, "the regulator to close")
        self.wait_focus(self.main, "the main window to be active again")

        image = self.settled()
        target = self.marked_target(image)
        self.assertIsNotNone(target, f"the next key is marked: {self.describe_marks(image)}")
        self.assert_same_errors(image, one_error, "while the regulator came and went")
        self.xs.key(harness.ENGLISH_KEYS[target])
        typed = self.changed(image, ("pressed",), f"the typed {target} to show beside Нажато")
        self.assert_same_errors(typed, one_error, f"after a right key ({target})")

        # Ctrl+Z is the shortcut that ends the exercise, not a typed character.
        self.finish_exercise(mismatch=True)
        self.assert_same_errors(self.settled(), one_error, "when Ctrl+Z ended the exercise")
        self.xs.close_window(self.main)
        self.assert_ended_cleanly()
