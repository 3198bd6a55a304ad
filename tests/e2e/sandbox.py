"""The sandbox and the pixels of the end-to-end tests: the trainer started in
a sandbox of its own on a session's display, the test case that starts a
display for its class and a trainer for each test, and what the screen shows
of the main window. The steps a user takes are in user_steps.py; harness.py
puts the two together. The sessions themselves are in xsession.py (Xvfb),
sway_session.py (sway), pipewire_session.py, a11y.py and orca_session.py;
waiting and stopping in processes.py."""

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

from processes import stop, wait_for
from xsession import XServer

ARTIFACTS = os.environ.get("QUORAVEX_E2E_ARTIFACTS")
# The sources' data folder, with the desktop entry that the build installs.
DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data")
# A trainer built for another architecture runs under qemu-user: "qemu-aarch64".
EMULATOR = os.environ.get("QUORAVEX_TEST_EMULATOR", "").split()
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
        self.process = subprocess.Popen(EMULATOR + [binary], cwd=self.cwd, env=env, stdin=subprocess.DEVNULL,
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


class SandboxTestCase(unittest.TestCase):
    """A trainer started for each test in a sandbox of its own, on a display
    of the test class: an X server unless start_display says otherwise."""

    binary = None  # the program, from the command line (harness.main)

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
        if ARTIFACTS:
            # The whole of it too: the line above keeps only its end, and a
            # crash's report starts well before.
            os.makedirs(ARTIFACTS, exist_ok=True)
            log = os.path.join(ARTIFACTS, self.id().rsplit(".", 1)[-1] + ".log")
            shutil.copyfile(self.trainer.log_path, log)
            lines.append(f"trainer's whole output: {log}")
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
