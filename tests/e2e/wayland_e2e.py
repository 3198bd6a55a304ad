"""The trainer in a Wayland session, as a desktop user starts it: sway headless
with XWayland, the environment naming both displays and no Qt platform, keys
from a virtual keyboard. Judged by what sway and the X side show.

Usage: wayland_e2e.py PATH-TO-QUORAVEX [unittest arguments]
"""

import os
import re
import tempfile

import harness
from a11y import ROLE_LABEL, ROLE_SLIDER
from desktop_keys import DesktopKeysMixin
from focus_cases import CoveredRegulatorMixin
from menu_bar_keys import MenuBarByKeyboardMixin
from processes import wait_for
from sway_session import WAYLAND_SHELL, XWAYLAND_SHELL, SwaySession
from window_identity import ABOUT, DETECTION, MAIN, REGULATOR, START_BOX, WindowIdentityMixin


class SwayTestCase(harness.TrainerTestCase):
    """A trainer for each test, on a sway session of the test class."""

    SWAY_CONFIG = ""  # beyond the session's own
    ONE_KEYMAP = False  # keys from a keyboard of one map (SwaySession.keep_one_keymap), not from wtype

    FOLDER_PREFIX = "quoravex-wayland-"

    @classmethod
    def start_display(cls, folder):
        os.chmod(folder, 0o755)  # sway's user reaches its own folder inside
        return SwaySession(os.path.join(folder, "sway"), harness.STARTUP, cls.SWAY_CONFIG)

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        if cls.ONE_KEYMAP:
            cls.xs.keep_one_keymap()

    def setUp(self):
        root = tempfile.mkdtemp(dir=self.tmp)
        self.trainer = harness.Trainer(self.binary, self.xs, root, self.environment(root))
        self.addCleanup(self.trainer.stop)
        self.assertEqual(self.shell_of("Quoravex", harness.STARTUP), XWAYLAND_SHELL,
                         "with DISPLAY and WAYLAND_DISPLAY set, the X11 platform, through XWayland")
        self.main = wait_for(lambda: self.xs.window_titled("Quoravex"), harness.REACTION,
                             'the main window "Quoravex" on the X side', seen=self.describe)
        self.wait_focus(self.main, "the main window to take the keyboard focus at start")

    def environment(self, root):
        # What a Wayland desktop gives its programs: both displays, no platform.
        return {"WAYLAND_DISPLAY": self.xs.wayland, "QT_QPA_PLATFORM": None}

    def shell_of(self, title, timeout=harness.REACTION):
        return self.xs.wait_sway_window(title, timeout)[2]


class TrainerOnXWayland(WindowIdentityMixin, CoveredRegulatorMixin, DesktopKeysMixin, SwayTestCase):
    ONE_KEYMAP = True
    open_about = DesktopKeysMixin.open_about_from_the_keyboard  # a click reaches no menu here

    def shown(self, title, window):
        """Also what sway read of the window: the same WM_TRANSIENT_FOR."""
        found = super().shown(title, window)
        node = self.xs.node(title)
        self.assertEqual(node and node["window_properties"].get("transient_for"), found[-1],
                         f'the transient_for that sway read of "{title}": {node}')
        return found

    def test_runs_through_xwayland_by_default_and_closing_the_main_window_ends_it(self):
        # setUp has found it on the X side, with the focus.
        self.assertEqual(self.xs.pid_of(self.main), self.trainer.process.pid)
        self.xs.close_window(self.main)
        self.assert_ended_cleanly()

    def test_an_exercise_judges_the_keys_typed(self):
        self.set_slowest_pace()
        target = self.start_exercise()
        before = self.settled()

        self.xs.key(harness.ENGLISH_KEYS[target])
        right = self.changed(before, ("pressed",), f"the typed {target} to show beside Нажато")
        self.assert_same_errors(right, before, f"after a right key ({target})")
        self.assertEqual(len(self.trainer.tone_samples()), 0, "samples recorded after a right key")

        self.xs.key("q")
        wrong = self.changed(right, ("errors",), "the error counter to count the wrong key Q")
        wait_for(self.recorded_tone, harness.REACTION, "the error tone in the ALSA recording")
        self.assertGreater(self.part(wrong, "typed").fraction(harness.red), 0, "the typed line turns red")

        self.finish_exercise(mismatch=True)
        self.xs.close_window(self.main)
        self.assert_ended_cleanly()


class TrainerOnXWaylandWhereSwayKeepsTheFocus(SwayTestCase):
    """Sway shows the regulator without giving it the focus, and refuses the
    activation the program asks for: the keys stay with the main window, and
    the program knows it."""

    SWAY_CONFIG = 'no_focus [title="^Регулятор скорости$"]\n'
    ONE_KEYMAP = True

    def test_the_main_window_goes_on_taking_keys_and_shortcuts(self):
        self.start_exercise()
        before = self.settled()
        regulator = self.open_regulator()
        self.xs.wait_sway_window("Регулятор скорости", harness.REACTION)
        self.assertTrue(self.xs.has_focus(self.main), f"the focus stays: {self.describe()}")
        self.assertIsNotNone(self.xs.geometry(regulator), "the regulator is shown")

        self.xs.key("q")
        one_error = self.changed(before, ("errors",), "the main window to count the wrong key Q")
        self.finish_exercise(mismatch=True)
        self.assert_same_errors(self.settled(), one_error, "when Ctrl+Z ended the exercise")
        self.xs.close_window(self.main)
        self.assert_ended_cleanly()


class TrainerOnNativeWayland(SwayTestCase):
    """Without an X display the trainer runs on Wayland itself."""

    def environment(self, root):
        return dict(super().environment(root), DISPLAY=None)

    def setUp(self):
        root = tempfile.mkdtemp(dir=self.tmp)
        self.trainer = harness.Trainer(self.binary, self.xs, root, self.environment(root))
        self.addCleanup(self.trainer.stop)
        self.xs.wait_sway_window("Quoravex", harness.STARTUP)

    def test_runs_natively_and_closing_the_main_window_ends_it(self):
        self.assertEqual(self.shell_of("Quoravex"), WAYLAND_SHELL)
        wait_for(lambda: self.xs.sway_window("Quoravex")[4], harness.REACTION, "the main window to have the focus",
                 seen=self.xs.describe_windows)
        self.xs.key("ctrl+s")
        self.assertEqual(self.shell_of("Начало тренировки"), WAYLAND_SHELL, "Ctrl+S shows the start box")
        self.xs.key("Return")
        wait_for(lambda: self.xs.sway_window("Начало тренировки") is None, harness.REACTION,
                 "Enter to close the start box", seen=self.xs.describe_windows)
        self.xs.swaymsg('[title="^Quoravex$"]', "kill")
        self.assert_ended_cleanly()


class AccessKeysOnNativeWayland(SwayTestCase):
    """With a us,ru keyboard natively on Wayland, an access key works in
    either group, as on X11: the program reads the seat's keyboard map."""

    setUp = TrainerOnNativeWayland.setUp
    US, RU = 0, 1  # the keyboard's groups

    def environment(self, root):
        return dict(SwayTestCase.environment(self, root), DISPLAY=None)

    def focused(self, title):
        return wait_for(lambda: (lambda w: w if w and w[4] else None)(self.xs.sway_window(title)), harness.REACTION,
                        f'"{title}" to have the focus', seen=self.xs.describe_windows)

    def test_access_keys_work_in_either_keyboard_group(self):
        keyboard = self.xs.keyboard_with_groups("us,ru")
        self.addCleanup(keyboard.close)
        self.focused("Quoravex")
        # Тренажер by Alt and the key that carries Р, then Начать by Н's key,
        # in the Russian group...
        keyboard.key(self.RU, "alt+Cyrillic_er", "Cyrillic_en")
        self.focused("Начало тренировки")
        keyboard.key(self.RU, "Return")
        self.focused("Quoravex")
        # ... and Закончить by З's key in the Latin group, where these keys
        # type h and p; the wrong key Q first, which a second box reports.
        keyboard.key(self.US, "q", "alt+h", "p")
        first = self.focused("Конец")
        keyboard.key(self.US, "Return")
        wait_for(lambda: (lambda w: w and w[0] != first[0] and w[4])(self.xs.sway_window("Конец")),
                 harness.REACTION, 'the second "Конец" box to have the focus', seen=self.xs.describe_windows)
        keyboard.key(self.US, "Return")
        self.focused("Quoravex")
        self.xs.swaymsg('[title="^Quoravex$"]', "kill")
        self.assert_ended_cleanly()


def toplevels(trace):
    """The xdg toplevels that a client made, in order, from its own trace of
    its requests (WAYLAND_DEBUG=client): their titles, app ids and parents'
    titles. Objects are numbered anew for each window shown, and a number
    may come back for another window."""
    request = re.compile(r"-> xdg_(surface|toplevel)[@#](\d+)\.(get_toplevel|set_parent|set_title|set_app_id)"
                         r"\((.*)\)\s*$")
    made, current = [], {}
    for line in trace.splitlines():
        found = request.search(line)
        if not found:
            continue
        kind, number, name, arguments = found.groups()
        if name == "get_toplevel":
            toplevel = re.search(r"xdg_toplevel[@#](\d+)", arguments).group(1)
            current[toplevel] = {"title": None, "app_id": None, "parent": None}
            made.append(current[toplevel])
        elif kind == "toplevel" and number in current:
            if name == "set_parent":
                parent = re.search(r"xdg_toplevel[@#](\d+)", arguments)
                current[number]["parent"] = current[parent.group(1)]["title"] if parent else None
            else:
                current[number][name[len("set_"):]] = arguments.strip('"')
    return made


class WindowsOnNativeWayland(SwayTestCase):
    """Natively on Wayland every window's app id is the desktop entry's id,
    as sway reads it, and the other windows are the main window's children
    (xdg_toplevel.set_parent), as the program's trace of its requests shows."""

    setUp = TrainerOnNativeWayland.setUp
    maxDiff = None

    def environment(self, root):
        return dict(SwayTestCase.environment(self, root), DISPLAY=None, WAYLAND_DEBUG="client")

    def focused(self, title):
        return wait_for(lambda: (lambda node: node if node and node.get("focused") else None)(self.xs.node(title)),
                        harness.REACTION, f'"{title}" to have the focus', seen=self.xs.describe_windows)

    def trace(self):
        with open(self.trainer.log_path, encoding="utf-8", errors="replace") as log:
            return log.read()

    def test_every_window_names_the_desktop_entry_and_the_others_are_the_main_windows_children(self):
        entry, _ = harness.desktop_entry()
        keyboard = self.xs.keyboard_with_groups("us")  # one keymap for every key: no key read with another's
        self.addCleanup(keyboard.close)
        app_ids = {MAIN: self.focused(MAIN).get("app_id")}
        for title, keys in ((REGULATOR, ["ctrl+u"]), (DETECTION, ["ctrl+a"]),
                            (ABOUT, ["F10", "Right", "Up", "Return"])):
            keyboard.key(0, *keys)
            app_ids[title] = self.focused(title).get("app_id")
            self.xs.swaymsg(f'[title="^{title}$"]', "kill")
            wait_for(lambda: self.xs.node(title) is None, harness.REACTION, f'"{title}" to close',
                     seen=self.xs.describe_windows)
            self.focused(MAIN)
        keyboard.key(0, "ctrl+s")
        app_ids[START_BOX] = self.focused(START_BOX).get("app_id")
        keyboard.key(0, "Return")
        self.focused(MAIN)
        self.assertEqual(app_ids, dict.fromkeys((MAIN, REGULATOR, DETECTION, ABOUT, START_BOX), entry),
                         "the app ids in sway's tree")

        made = {toplevel["title"]: toplevel for toplevel in toplevels(self.trace())}
        self.assertEqual({title: made.get(title, {}).get("parent") for title in app_ids},
                         {MAIN: None, REGULATOR: MAIN, DETECTION: MAIN, ABOUT: MAIN, START_BOX: MAIN},
                         f"each toplevel's parent, by title: {list(made.values())}")
        self.xs.swaymsg(f'[title="^{MAIN}$"]', "kill")
        self.assert_ended_cleanly()


class MenuBarByKeyboardOnNativeWayland(MenuBarByKeyboardMixin, harness.LabelsOnTheBus, SwayTestCase):
    """Natively on Wayland, the keys from a us,ru virtual keyboard, each in
    the group the test names, and the menu bar read on the accessibility bus."""

    GROUPS = {"us": 0, "ru": 1}
    START = {"us": "ctrl+s", "ru": "ctrl+Cyrillic_yeru"}

    def environment(self, root):
        return dict(harness.LabelsOnTheBus.environment(self, root), WAYLAND_DISPLAY=self.xs.wayland,
                    QT_QPA_PLATFORM=None, DISPLAY=None)

    def setUp(self):
        TrainerOnNativeWayland.setUp(self)
        self.assertEqual(self.shell_of("Quoravex"), WAYLAND_SHELL)
        self.keyboard = self.xs.keyboard_with_groups("us,ru")
        self.addCleanup(self.keyboard.close)
        self.focused("Quoravex")

    def focused(self, title):
        return AccessKeysOnNativeWayland.focused(self, title)

    def press(self, group, *keys):
        self.keyboard.key(self.GROUPS[group], *keys)

    def keep_down(self, group, key, until):
        return self.keyboard.keep_down(self.GROUPS[group], key, until)

    def start_slow_exercise(self, group):
        # The regulator to 100 seconds a letter, by its keys, and closed as by its close box.
        self.press("us", "ctrl+u")
        self.focused("Регулятор скорости")
        # Sway gives the window the keyboard before the program has it there.
        wait_for(lambda: self.bus.focused(self.application(), ROLE_SLIDER), harness.REACTION,
                 "the regulator's slider to have the focus")
        self.press("us", "End")
        wait_for(lambda: "100 секунд" in self.bus.showing(self.application(), ROLE_LABEL), harness.REACTION,
                 "the regulator to show 100 seconds")
        self.xs.swaymsg('[title="^Регулятор скорости$"]', "kill")
        self.focused("Quoravex")
        self.press(group, self.START[group])
        self.focused("Начало тренировки")
        self.press(group, "Return")
        self.focused("Quoravex")


class TypingOnNativeWayland(harness.LabelsOnTheBus, SwayTestCase):
    """Natively on Wayland, the labels read on the accessibility bus: dead
    keys, and the layout hint, which is decided from the characters alone."""

    setUp = TrainerOnNativeWayland.setUp

    def environment(self, root):
        return dict(harness.LabelsOnTheBus.environment(self, root), WAYLAND_DISPLAY=self.xs.wayland,
                    QT_QPA_PLATFORM=None, DISPLAY=None)

    def main_focused(self):
        return self.xs.sway_window("Quoravex")[4]

    def start_exercise(self):
        self.assertEqual(self.shell_of("Quoravex"), WAYLAND_SHELL)
        wait_for(self.main_focused, harness.REACTION, "the main window to have the focus", seen=self.xs.describe_windows)
        self.xs.key("ctrl+s")
        self.xs.wait_sway_window("Начало тренировки", harness.REACTION)
        self.xs.key("Return")
        wait_for(lambda: self.xs.sway_window("Начало тренировки") is None, harness.REACTION,
                 "Enter to close the start box", seen=self.xs.describe_windows)
        wait_for(self.main_focused, harness.REACTION, "the main window to have the focus again",
                 seen=self.xs.describe_windows)

    def test_cyrillic_letters_in_an_english_exercise_bring_a_hint_that_a_right_key_takes_away(self):
        self.start_exercise()
        self.xs.key("Cyrillic_yeru", "Cyrillic_ve")
        self.wait_labels("two Cyrillic letters, two errors", errors="2", pressed="В")
        self.assertEqual(self.hints_shown(), [], "no hint after two letters")
        self.xs.key("Cyrillic_a")
        self.wait_labels("the third Cyrillic letter, the third error", errors="3", pressed="А")
        wait_for(lambda: self.hints_shown() == [harness.HINT_TO_ENGLISH], harness.REACTION, "the hint to show",
                 seen=self.hints_shown)
        self.assertTrue(self.main_focused(), f"the main window keeps the focus: {self.xs.describe_windows()}")

        # A Latin letter, right or not, is of the layout's alphabet.
        self.xs.key("f")
        wait_for(lambda: not self.hints_shown(), harness.REACTION, "a Latin letter to take the hint away",
                 seen=self.hints_shown)
        self.xs.swaymsg('[title="^Quoravex$"]', "kill")
        self.assert_ended_cleanly()


    def test_a_dead_key_and_space_type_the_accent(self):
        # The virtual keyboard's keysyms; the trainer composes them itself.
        self.start_exercise()
        self.xs.key("dead_acute", "space")
        self.wait_labels("dead acute + space to type an apostrophe, one error", pressed="'", errors="1")


class TrainerOnWaylandBesideAStaleXDisplay(TrainerOnNativeWayland):
    """An X display left behind by a server that has gone (tmux, ssh) gives
    way to the Wayland display that answers."""

    def environment(self, root):
        free = next(n for n in range(917, 1000)
                    if not any(os.path.exists(p) for p in (f"/tmp/.X11-unix/X{n}", f"/tmp/.X{n}-lock")))
        return dict(super().environment(root), DISPLAY=f":{free}")


class TrainerOnWaylandByRequest(TrainerOnNativeWayland):
    """A platform the environment names wins, also over an X display."""

    def environment(self, root):
        return dict(SwayTestCase.environment(self, root), QT_QPA_PLATFORM="wayland")


if __name__ == "__main__":
    harness.main(__doc__)
