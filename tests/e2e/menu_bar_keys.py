"""The menu bar by keyboard: F10, Alt and the arrows reach every item of the
bar, its menus and its command Выход alike; Enter on Выход runs it as a click
does, and the program ends with status 0; Escape, F10 or Alt alone leave the
bar with nothing highlighted and the focus where it was, and the next key
typed is judged. In both keyboard groups, idle and during an exercise. Read
back over AT-SPI (a11y.MenuBar): the highlighted item, the open menus, the
control with the focus, the error count."""

import harness
from processes import wait_for

# Тренажер's access key, by the names its keys have in each group: Alt+H is
# matched by the program itself, Alt+Р by Qt.
ACCESS = {"us": "alt+h", "ru": "alt+Cyrillic_er"}
# A key that no target of the first level is (F, J, the space bar), in either
# group; no letter of the other alphabet, which would bring the layout hint.
WRONG = {"us": "q", "ru": "1"}

# From the typing key to an item of the bar: the keys ("access" for
# Тренажер's access key), the item they highlight and whether its menu is
# open; then the key that leaves the bar.
LEAVING = (
    (("F10", "Right", "Right"), "Выход", False, "Escape"),
    (("F10", "Right", "Right"), "Выход", False, "F10"),
    (("F10", "Right", "Right"), "Выход", False, "Alt_L"),
    (("F10", "Left"), "Выход", False, "Escape"),
    (("F10",), "Тренажер", True, "Escape"),
    (("F10", "Right"), "?", True, "Alt_L"),
    (("Alt_L",), "Тренажер", False, "F10"),
    (("Alt_L", "Left"), "Выход", False, "Escape"),
    (("access", "Right", "Right"), "Выход", False, "Escape"),
    (("access", "Escape"), "Тренажер", False, "Escape"),  # Escape in the menu goes back to the bar
)
# The way to Выход that each test ends with, then Enter: one for each group and phase.
TO_EXIT = {
    ("us", False): ("F10", "Right", "Right"),
    ("ru", False): ("F10", "Left"),
    ("us", True): ("Alt_L", "Left"),
    ("ru", True): ("access", "Right", "Right"),
}


class MenuBarByKeyboardMixin:
    """For a harness.LabelsOnTheBus test whose class presses the keys:
    press(group, *keys) and keep_down(group, key, until), keys named as
    xdotool names them and typed on the keys that carry them in the group
    ("us" or "ru"), which stays in force; and start_slow_exercise(group), an
    exercise at the slowest pace, so that only a typed key moves the target."""

    def bar(self):
        return self.bus.menu_bar(self.application())

    def wait_bar(self, what, highlighted, open_menus, focus=None):
        def matches():
            seen = self.bar()
            return (seen.highlighted, seen.open_menus) == (highlighted, open_menus) and focus in (None, seen.focus)

        wait_for(matches, harness.REACTION, what, seen=lambda: repr(self.bar()))

    def typing_focus(self, what):
        """The one push button that has the focus, once the bar has nothing highlighted."""
        seen = wait_for(lambda: (lambda bar: bar if not bar.highlighted and len(bar.focus) == 1
                                 and bar.focus != ("menu bar",) else None)(self.bar()),
                        harness.REACTION, what, seen=lambda: repr(self.bar()))
        return seen.focus

    @staticmethod
    def keys_in(group, keys):
        return [ACCESS[group] if key == "access" else key for key in keys]

    def step_by_step(self, group, keys):
        """Each key once the bar shows what the one before did, as a user
        sees the menu open before pressing Escape in it: on a bare X server a
        menu closed at once after it opened makes Qt see its window
        deactivated for a moment, and then unmark the bar."""
        for key in self.keys_in(group, keys):
            before = self.bar()
            self.press(group, key)
            wait_for(lambda: self.bar() != before, harness.REACTION, f"{key} to change the menu bar",
                     seen=lambda: repr(self.bar()))

    def check_the_menu_bar(self, group, exercise):
        phase = " during an exercise" if exercise else ""
        # The window takes keys once it has given its first key the focus.
        focus = self.typing_focus("a key to have the focus at start")
        self.assertEqual(focus, ("Esc",), "the first key in the tab order has the focus at start")
        if exercise:
            self.start_slow_exercise(group)
            focus = self.typing_focus("the target's key to have the focus")
        for keys, item, menu_open, leave in LEAVING:
            row = f"{', '.join(keys)} in the {group} group{phase}"
            errors = self.label("errors") if exercise else None
            self.step_by_step(group, keys)
            self.wait_bar(f"{row} to highlight {item}, " + ("its menu open" if menu_open else "no menu open"),
                          (item,), int(menu_open))
            self.press(group, leave)
            self.wait_bar(f"{leave} after {row} to leave the bar as it was: nothing highlighted, no menu open, "
                          f"the focus on {focus[0]}", (), 0, focus)
            if exercise:
                # The program answers the bus after the keys before: a key typed to the exercise shows by now.
                self.assertEqual(self.label("errors"), errors, f"a key of {row}, {leave} was typed to the exercise")
                self.press(group, WRONG[group])
                self.wait_labels(f"the wrong key {WRONG[group]} after {leave} to be judged, one error more",
                                 errors=str(int(errors) + 1))
                focus = self.typing_focus("the next target's key to have the focus")  # it may have moved
        keys = TO_EXIT[(group, exercise)]
        self.step_by_step(group, keys)
        self.wait_bar(f"{', '.join(keys)} to highlight Выход", ("Выход",), 0)
        # Enter stays down until the trainer has gone, as a finger does: a
        # release left in Qt's queue at exit would be reported as a leak.
        self.keep_down(group, "Return", lambda: self.trainer.wait(harness.EXIT))
        self.assert_ended_cleanly()

    @harness.keeping_evidence
    def test_every_item_of_the_bar_by_keyboard_in_the_latin_group(self):
        self.check_the_menu_bar("us", exercise=False)

    @harness.keeping_evidence
    def test_every_item_of_the_bar_by_keyboard_in_the_russian_group(self):
        self.check_the_menu_bar("ru", exercise=False)

    @harness.keeping_evidence
    def test_every_item_of_the_bar_by_keyboard_during_an_exercise_in_the_latin_group(self):
        self.check_the_menu_bar("us", exercise=True)

    @harness.keeping_evidence
    def test_every_item_of_the_bar_by_keyboard_during_an_exercise_in_the_russian_group(self):
        self.check_the_menu_bar("ru", exercise=True)
