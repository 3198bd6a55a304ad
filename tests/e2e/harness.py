"""The harness of the end-to-end tests: the trainer started in a sandbox of
its own on a session's display, the test case that starts one for each test
and reads its window, what the screen shows of it, and the command line of a
test file. The sessions themselves are in xsession.py (Xvfb), sway_session.py
(sway), pipewire_session.py, a11y.py and orca_session.py; waiting and stopping
in processes.py."""

import functools
import glob
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

from a11y import ROLE_LABEL, AccessibilityBus
from processes import stop, wait_for
from xsession import XServer

ARTIFACTS = os.environ.get("QUORAVEX_E2E_ARTIFACTS")
# The sources' data folder, with the desktop entry that the build installs.
DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data")
# The tests' one ALSA configuration that writes the tone to a file.
ALSA_FILE_DEVICE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "alsa-file-device.conf.in")

# Generous bounds: the sanitizer build starts and reacts several times slower.
STARTUP = 60
EXIT = 30
REACTION = 15

CLIENT_WIDTH, CLIENT_HEIGHT = 609, 352
# Places in the main window's client area, below the menu bar: (left, top, width, height).
PLACES = {
    "Esc": (8, 80, 33, 33),
    "F1": (72, 80, 33, 33),
    "F": (200, 200, 33, 33),  # А in the Russian layout
    "J": (320, 200, 33, 33),  # О in the Russian layout
    "space": (144, 280, 321, 33),
    "errors": (104, 8, 45, 24),  # the error counter
    "target": (264, 8, 45, 24),  # the pending target
    "pressed": (424, 8, 45, 24),  # the last key typed
    "targets": (8, 48, 593, 24),  # the target line
    "typed": (8, 320, 593, 24),  # the typed line
}
# The menu bar's titles, from the client area's top-left corner: the bar lies just above it.
MENU_TITLES = {"Тренажер": (35, -9), "?": (78, -9)}
PICTURE = (540, 25)  # the program's picture: a click there activates the window and focuses nothing
TARGET_KEYS = ("F", "J", "space")
ENGLISH_KEYS = {"F": "f", "J": "j", "space": "space"}
RUSSIAN_KEYS = {"F": "Cyrillic_a", "J": "Cyrillic_o", "space": "space"}
# The accessible names of the on-screen keys, row by row: their captions, but
# for the space bar, whose caption is blank.
ENGLISH_KEY_NAMES = (
    ["Esc"] + [f"F{n}" for n in range(1, 13)]
    + ["`"] + list("1234567890-=") + ["Backspace"]
    + ["Tab"] + list("QWERTYUIOP[]\\")
    + ["Caps Lock"] + list("ASDFGHJKL;'") + ["Enter"]
    + ["Shift"] + list("ZXCVBNM,./") + ["Shift"]
    + ["Ctrl", "Alt", "Пробел", "Alt", "Ctrl"])

# The hints to switch the keyboard's layout.
HINT_TO_RUSSIAN = "Включите русскую раскладку клавиатуры"
HINT_TO_ENGLISH = "Включите английскую раскладку клавиатуры"
# Physical keys by their evdev keycodes, whatever the keymap makes of them.
KEYCODES = {"grave": 49, "apostrophe": 48, "space": 65, "q": 24, "w": 25, "e": 26, "f": 41, "j": 44}

# The key that holds the focus: a dark blue face with a yellow rim.
FACE, RIM = (0x0B, 0x3D, 0x91), (0xFF, 0xC8, 0x00)


def desktop_entry():
    """The desktop entry that the build installs: its id, the file's name
    without .desktop, and its StartupWMClass."""
    entries = glob.glob(os.path.join(DATA, "*.desktop"))
    if len(entries) != 1:
        raise AssertionError(f"not one desktop entry in {DATA}: {entries}")
    with open(entries[0], encoding="utf-8") as entry:
        wm_class = [line.split("=", 1)[1].strip() for line in entry if line.startswith("StartupWMClass=")]
    return os.path.basename(entries[0])[:-len(".desktop")], (wm_class or [None])[0]


def near(pixel, colour, tolerance=40):
    return all(abs(a - b) <= tolerance for a, b in zip(pixel, colour))


def marked(pixel):
    return near(pixel, FACE) or near(pixel, RIM)


def light_grey(pixel):
    return min(pixel) >= 0xC8 and max(pixel) - min(pixel) <= 0x18


def red(pixel):
    r, g, b = pixel
    return r >= 0xB0 and g <= 0x60 and b <= 0x60


class Trainer:
    """One run of the trainer in a sandbox of fresh directories: its own home
    and XDG directories, a current directory with Help.txt, a stand-in for the
    desktop's document opener first on PATH, and ALSA's default device
    recording to a file."""

    def __init__(self, binary, xs, root, extra_env):
        self.root = root
        self.private = {name: os.path.join(root, name) for name in ("home", "config", "cache", "data")}
        for path in self.private.values():
            os.mkdir(path)
        runtime = os.path.join(root, "runtime")
        os.mkdir(runtime, 0o700)
        self.cwd = os.path.join(root, "cwd")
        os.mkdir(self.cwd)
        with open(os.path.join(self.cwd, "Help.txt"), "w") as help_file:
            help_file.write("Помощь\n")

        bin_dir = os.path.join(root, "bin")
        os.mkdir(bin_dir)
        self.opened = os.path.join(root, "opened")
        opener = os.path.join(bin_dir, "xdg-open")
        with open(opener, "w") as script:
            script.write("#!/bin/sh\n# Records what it was asked to open, one argument a line.\n"
                         f"printf '%s\\n' \"$@\" > '{self.opened}.part' && mv '{self.opened}.part' '{self.opened}'\n")
        os.chmod(opener, 0o755)

        self.tones = os.path.join(root, "tones.raw")
        alsa_conf = os.path.join(root, "alsa.conf")
        with open(ALSA_FILE_DEVICE) as template, open(alsa_conf, "w") as conf:
            conf.write(template.read().replace("@SOUND_FILE@", self.tones))

        env = {
            "DISPLAY": xs.name,
            "PATH": bin_dir + os.pathsep + os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": self.private["home"],
            "XDG_CONFIG_HOME": self.private["config"],
            "XDG_CACHE_HOME": self.private["cache"],
            "XDG_DATA_HOME": self.private["data"],
            "XDG_RUNTIME_DIR": runtime,
            "ALSA_CONFIG_PATH": alsa_conf,
            "LANG": "C.UTF-8",
            "QT_QPA_PLATFORM": "xcb",
            # No session bus. Left unset, libdbus tries to autolaunch one for
            # the display: where dbus-x11 is installed that starts a daemon
            # which outlives the test, and where it is not, the failed attempt
            # leaks memory inside libdbus, which fails the sanitizer build.
            "DBUS_SESSION_BUS_ADDRESS": "disabled:",
        }
        for name in ("ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"):
            if name in os.environ:
                env[name] = os.environ[name]
        env.update(extra_env)  # None: not set at all
        env = {name: value for name, value in env.items() if value is not None}
        self.log_path = os.path.join(root, "trainer.log")
        self._log = open(self.log_path, "wb")
        self.process = subprocess.Popen([binary], cwd=self.cwd, env=env, stdin=subprocess.DEVNULL,
                                        stdout=self._log, stderr=subprocess.STDOUT)

    def output(self):
        self._log.flush()
        with open(self.log_path, "rb") as log:
            text = log.read().decode("utf-8", "replace")
        return text[-4000:] if text else "(nothing)"

    def wait(self, timeout):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            return None

    def stop(self):
        stop(self.process, signal_number=signal.SIGKILL)
        self._log.close()

    def written(self):
        """Every file and directory that appeared in the private directories."""
        found = []
        for top in self.private.values():
            for folder, dirs, files in os.walk(top):
                found += [os.path.relpath(os.path.join(folder, entry), self.root) for entry in dirs + files]
        return sorted(found)

    def tone_samples(self):
        try:
            with open(self.tones, "rb") as raw:
                data = raw.read()
        except FileNotFoundError:
            return []
        return [int.from_bytes(data[i:i + 2], "little", signed=True) for i in range(0, len(data) - 1, 2)]

    def opened_arguments(self):
        try:
            with open(self.opened) as record:
                return record.read().splitlines()
        except FileNotFoundError:
            return None


def keeping_evidence(test):
    """Leaves the screen and the trainer's output behind when the test fails."""

    @functools.wraps(test)
    def run(self):
        try:
            test(self)
        except BaseException:
            self.keep_evidence()
            raise

    return run


class TrainerTestCase(unittest.TestCase):
    """A trainer started for each test, on an X server of the test class."""

    binary = None  # the program, from the command line (main)

    def __init_subclass__(cls, **kwargs):
        super().__init_subclass__(**kwargs)
        for name, member in list(vars(cls).items()):
            if name.startswith("test") and callable(member):
                setattr(cls, name, keeping_evidence(member))

    FOLDER_PREFIX = "quoravex-e2e-"  # of the class's temporary folder

    @classmethod
    def start_display(cls, folder):
        """The display that the class's trainers run on, its files in `folder`."""
        return XServer(os.path.join(folder, "xvfb.log"))

    @classmethod
    def setUpClass(cls):
        # Class clean-ups, unlike tearDownClass, run after a failed setUpClass
        # too: a display that fails to start leaves no folder behind, and a
        # subclass's set-up after this one's leaves no display running.
        super().setUpClass()
        cls.tmp = tempfile.mkdtemp(prefix=cls.FOLDER_PREFIX)
        cls.addClassCleanup(shutil.rmtree, cls.tmp, ignore_errors=True)
        cls.xs = cls.start_display(cls.tmp)
        cls.addClassCleanup(cls.xs.close)

    def setUp(self):
        self.xs.use_layout("us")
        root = tempfile.mkdtemp(dir=self.tmp)
        self.trainer = Trainer(self.binary, self.xs, root, self.environment(root))
        self.addCleanup(self.trainer.stop)
        self.main = wait_for(lambda: self.xs.window_titled("Quoravex"), STARTUP,
                             'the main window "Quoravex"', seen=self.describe)

    def environment(self, root):
        """What the trainer gets in its environment beyond the sandbox."""
        return {}

    def keep_evidence(self):
        lines = [f"trainer output: {self.trainer.output()}"]
        try:
            lines.append(f"windows: {self.xs.describe_windows()}; {self.xs.describe_focus()}")
            if ARTIFACTS:
                os.makedirs(ARTIFACTS, exist_ok=True)
                path = os.path.join(ARTIFACTS, self.id().rsplit(".", 1)[-1] + ".png")
                self.xs.screenshot().save_png(path)
                lines.append(f"screen: {path}")
        except Exception as error:  # the X server itself may be what failed
            lines.append(f"no screen: {error!r}")
        print("\n".join(lines), file=sys.stderr)

    def describe(self):
        state = "running" if self.trainer.process.poll() is None else f"ended with {self.trainer.process.returncode}"
        return f"{self.xs.describe_windows()}; {self.xs.describe_focus()}; trainer {state}"

    # The main window's client area as the screen shows it.

    def client(self):
        x, y, width, height = self.xs.geometry(self.main)
        return x, y + height - CLIENT_HEIGHT

    def shot(self):
        x, y = self.client()
        return self.xs.grab(x, y, CLIENT_WIDTH, CLIENT_HEIGHT)

    def settled(self):
        """The client area once it has stopped changing: two grabs alike."""
        last = [self.shot()]

        def same():
            time.sleep(0.03)
            now = self.shot()
            alike, last[0] = now == last[0], now
            return alike

        wait_for(same, REACTION, "the main window to finish painting")
        return last[0]

    @staticmethod
    def part(image, place):
        return image.crop(*PLACES[place])

    def mark_of(self, image, place):
        return self.part(image, place).fraction(marked)

    def marked_target(self, image):
        """Which of F, J and the space bar carries the focus mark; None unless exactly one does."""
        found = [place for place in TARGET_KEYS if self.mark_of(image, place) >= 0.6]
        return found[0] if len(found) == 1 else None

    def describe_marks(self, image):
        return ", ".join(f"{place} {self.mark_of(image, place):.0%} marked" for place in TARGET_KEYS)

    def changed(self, before, places, what, timeout=REACTION):
        """Waits until one of the places differs from `before`; returns the settled client area."""
        wait_for(lambda: any(self.part(self.shot(), p) != self.part(before, p) for p in places),
                 timeout, what, seen=lambda: "the window as it was; " + self.describe())
        return self.settled()

    def recorded_tone(self):
        """The samples recorded so far once they stop growing; None before any."""
        samples = self.trainer.tone_samples()
        if not samples:
            return None
        time.sleep(0.05)
        return samples if len(self.trainer.tone_samples()) == len(samples) else None

    def assert_same_errors(self, image, reference, message):
        """Compares the error counter's pixels; a diff of raw pixels would say nothing."""
        if self.part(image, "errors") != self.part(reference, "errors"):
            self.fail(f"the error counter changed {message}")

    # Steps a user takes.

    def wait_focus(self, window, what):
        wait_for(lambda: self.xs.has_focus(window), REACTION, what, seen=self.describe)

    def wait_gone(self, window, what):
        wait_for(lambda: self.xs.geometry(window) is None, REACTION, what, seen=self.describe)

    def choose(self, menu, index, count):
        """Clicks item `index` of a menu of `count` items, all of one height."""
        self.xs.click(menu.x + menu.width // 2, menu.y + int(menu.height * (index + 0.5) / count))

    def wait_menu(self, known=()):
        return wait_for(lambda: next((m for m in self.xs.menus() if m.window.id not in known), None),
                        REACTION, "a menu to open", seen=self.describe)

    def set_slowest_pace(self):
        """Speed regulator (Ctrl+U) to 100 seconds a letter, so that no target
        moves on while the test looks at the screen; the regulator is then
        closed and the main window clicked to type on."""
        regulator = self.open_regulator()
        self.wait_focus(regulator, "the regulator to take the keyboard focus")
        self.xs.key("End")

        def says_100_in_red():
            x, y, width, height = self.xs.geometry(regulator)
            return self.xs.grab(x, y, width, height).fraction(red) > 0

        wait_for(says_100_in_red, REACTION, "the regulator to show 100 seconds, in red")
        self.xs.close_window(regulator)
        self.wait_gone(regulator, "the regulator to close")
        x, y = self.client()
        self.xs.click(x + PICTURE[0], y + PICTURE[1])
        self.wait_focus(self.main, "the main window to take the focus back on a click")

    def open_regulator(self):
        return self.xs.hold("ctrl", "u", lambda: wait_for(
            lambda: self.xs.window_titled("Регулятор скорости"), REACTION,
            'Ctrl+U to show the speed regulator "Регулятор скорости"', seen=self.describe))

    def wait_start_box(self, keys):
        return self.xs.hold(*keys, lambda: wait_for(
            lambda: self.xs.window_titled("Начало тренировки"), REACTION,
            f'{"+".join(keys)} to show the box "Начало тренировки"', seen=self.describe))

    def start_exercise(self, keys=("ctrl", "s"), while_box_is_up=None):
        """Start: the box "Начало тренировки" holds the focus until Enter, then
        the main window has it back with the first target's key marked."""
        box = self.wait_start_box(keys)
        self.wait_focus(box, "the start box to take the keyboard focus")
        if while_box_is_up is not None:
            while_box_is_up()
        self.xs.key("Return")
        self.wait_gone(box, "Enter to close the start box")
        self.wait_focus(self.main, "the main window to be active again, to type on without a click")
        image = [None]

        def one_marked():
            image[0] = self.shot()
            return self.marked_target(image[0])

        return wait_for(one_marked, REACTION, "exactly one of F, J and the space bar to carry the focus mark",
                        seen=lambda: self.describe_marks(image[0]))

    def finish_exercise(self, keys=("ctrl", "z"), mismatch=True):
        """Finish: the "Конец" box with the error count, and a second one when
        the typed line differs from the targets."""
        count = self.xs.hold(*keys, lambda: wait_for(
            lambda: self.xs.window_titled("Конец"), REACTION, f'{"+".join(keys)} to show the box "Конец"',
            seen=self.describe))
        self.wait_focus(count, 'the "Конец" box to take the keyboard focus')
        self.xs.key("Return")
        self.wait_gone(count, 'Enter to close the "Конец" box')
        if mismatch:
            second = wait_for(lambda: self.xs.window_titled("Конец", other_than={count.id}), REACTION,
                              'a second "Конец" box, the one for a typed line unlike the targets',
                              seen=self.describe)
            self.wait_focus(second, 'the second "Конец" box to take the keyboard focus')
            self.xs.key("Return")
            self.wait_gone(second, 'Enter to close the second "Конец" box')
        self.wait_focus(self.main, "the main window to be active again")

    def open_menu(self, title):
        """A menu of the menu bar, opened by a click on its title. Clicks then
        choose its items on every release: Qt 6.8 takes no click in a menu
        that an access key opened."""
        x, y = self.client()
        self.xs.click(x + MENU_TITLES[title][0], y + MENU_TITLES[title][1])
        return self.wait_menu()

    def switch_to_russian(self):
        """Тренажер, Раскладка and Русская, by clicks; the Russian keyboard group."""
        self.xs.use_layout("ru")
        trainer_menu = self.open_menu("Тренажер")
        self.choose(trainer_menu, 2, 5)  # Начать, Закончить, Раскладка, Скорость, Уровень
        layouts = self.wait_menu(known={trainer_menu.window.id})
        self.choose(layouts, 1, 2)  # Английская, Русская
        wait_for(lambda: not self.xs.menus(), REACTION, "the menus to close", seen=self.describe)
        self.wait_focus(self.main, "the main window to be active after the menu")

    def wait_first_key_marked(self):
        """Waits for the main window to take the focus at start and for Esc,
        first in the tab order, to carry the focus mark; the screen then."""
        self.wait_focus(self.main, "the main window to take the keyboard focus at start")
        image = [None]

        def esc_marked():
            image[0] = self.shot()
            return self.mark_of(image[0], "Esc") >= 0.6

        wait_for(esc_marked, REACTION, "the Esc key, first in the tab order, to carry the focus mark",
                 seen=lambda: f"Esc {self.mark_of(image[0], 'Esc'):.0%} dark blue or yellow")
        return image[0]

    def choose_help(self):
        """Помощь in the "?" menu, by clicks; the arguments the document opener was started with."""
        help_menu = self.open_menu("?")
        self.choose(help_menu, 0, 2)  # Помощь, О программе
        return wait_for(self.trainer.opened_arguments, REACTION, "the document opener to be started")

    def exit_from_menu(self):
        """Выход on the menu bar, by its access key Alt+Ы with the Russian layout."""
        self.xs.use_layout("ru")
        # Both keys stay down until the trainer has gone, as a finger does.
        # Выход ends it at the press; a release that Qt had already read would
        # be left in its event queue at exit, which LeakSanitizer reports.
        self.xs.keep_down(("alt", "Cyrillic_yeru"), lambda: self.trainer.wait(EXIT))
        self.assert_ended_cleanly()

    def assert_ended_cleanly(self):
        status = self.trainer.wait(EXIT)
        self.assertIsNotNone(status, f"the trainer is still running: {self.describe()}")
        self.assertEqual(status, 0, f"exit status; trainer output:\n{self.trainer.output()}")
        self.assertEqual(self.trainer.written(), [],
                         "the trainer wrote into its HOME or XDG config, cache or data directory")


class LabelsOnTheBus(TrainerTestCase):
    """The trainer on a session with the accessibility bus, Qt's bridge to it
    switched on, its labels read there as a screen reader reads them."""

    def environment(self, root):
        bus = AccessibilityBus(root, self.xs.env, REACTION)
        self.addCleanup(bus.close)
        self.bus = bus
        return {"DBUS_SESSION_BUS_ADDRESS": bus.address, "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}

    def application(self):
        return wait_for(lambda: self.bus.application_named("Quoravex"), REACTION,
                        "the trainer on the accessibility bus")

    def label(self, place):
        """The text of the status label at that place, found relative to the
        label "Ошибки" at 8, 8: the bus's coordinates need not be the screen's
        (on Wayland they are the window's)."""
        labels = self.bus.controls(self.application(), ROLE_LABEL)
        anchor = next((extents for name, extents in labels if name == "Ошибки"), None)
        if anchor is None:
            raise AssertionError(f"no label Ошибки: {labels}")
        left, top, width, height = PLACES[place]
        wanted = (anchor[0] - 8 + left, anchor[1] - 8 + top, width, height)
        found = [name for name, extents in labels if extents == wanted]
        if len(found) != 1:
            raise AssertionError(f"no one label at {wanted}: {labels}")
        return found[0]

    def wait_labels(self, what, **texts):
        """Waits until the labels at the places named read the texts given."""
        read = lambda: {place: self.label(place) for place in texts}  # noqa: E731
        wait_for(lambda: read() == texts, REACTION, what, seen=lambda: repr(read()))

    def hints_shown(self):
        """The layout hints on the screen, as the bus reports them."""
        return [name for name in self.bus.showing(self.application(), ROLE_LABEL)
                if name in (HINT_TO_RUSSIAN, HINT_TO_ENGLISH)]


def main(usage):
    """The command line of an end-to-end test file: PATH-TO-QUORAVEX, then
    unittest's arguments; the tests are those of the file run."""
    if len(sys.argv) < 2:
        sys.exit(usage)
    TrainerTestCase.binary = os.path.abspath(sys.argv.pop(1))
    unittest.main(module="__main__", verbosity=2)
