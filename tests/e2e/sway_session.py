"""A private Wayland session for end-to-end tests: sway headless with XWayland
on a runtime folder of its own, run as an unprivileged user (sway refuses
root), with input through wtype's virtual keyboards. The X side is read as on
Xvfb (xsession.XServer): windows, titles, focus and pixels, here each window's
own, as a rootless XWayland has no screen to read. Sway's IPC tells what sway
itself sees: which client runs natively and which through XWayland."""

import glob
import json
import os
import pwd
import select
import subprocess
import sys

from Xlib import X
from Xlib import display as xdisplay

from processes import stop, wait_for
from xsession import Image, XDisplay

WAYLAND_SHELL, XWAYLAND_SHELL = "xdg_shell", "xwayland"

# XWayland lets in the local clients of its own user alone; run as that user,
# this lets root in too, for a test run as root and the trainer it starts.
_LET_ROOT_IN = """
import sys
from Xlib import X, display
d = display.Display(sys.argv[1])
d.change_hosts(X.HostInsert, 5, list(b"localuser\\0root"))  # 5: server-interpreted
d.sync()
"""


def unprivileged_user():
    """This user, or `nobody` for root, whom sway refuses."""
    if os.geteuid() != 0:
        return pwd.getpwuid(os.geteuid())
    return pwd.getpwnam("nobody")


class SwaySession(XDisplay):
    WIDTH, HEIGHT = 1024, 768

    def __init__(self, folder, timeout, extra_config=""):
        self.x = self._process = self._keyboard = self._one_map = None
        self._own = set()
        user = unprivileged_user()
        self._as_user = {"user": user.pw_uid, "group": user.pw_gid, "extra_groups": []}
        os.mkdir(folder)
        runtime, home = os.path.join(folder, "runtime"), os.path.join(folder, "home")
        os.mkdir(runtime, 0o700)
        os.mkdir(home)
        for path in (folder, runtime, home):
            os.chown(path, user.pw_uid, user.pw_gid)
        found = os.path.join(home, "displays")
        config = os.path.join(folder, "config")
        with open(config, "w") as out:
            # XWayland at once (not on the first client, which also ends it with
            # the last). Activation by a client is refused, as sway does by
            # default: it marks the window urgent.
            out.write(f"output HEADLESS-1 resolution {self.WIDTH}x{self.HEIGHT}\n"
                      "xwayland force\n"
                      "focus_on_window_activation urgent\n"
                      f"exec sh -c 'echo \"$WAYLAND_DISPLAY $DISPLAY\" > {found}.part && mv {found}.part {found}'\n"
                      + extra_config)
        os.chmod(config, 0o644)
        self._log = open(os.path.join(folder, "sway.log"), "wb")
        self._process = subprocess.Popen(
            ["sway", "--config", config],
            env={"PATH": "/usr/bin:/bin", "HOME": home, "XDG_RUNTIME_DIR": runtime,
                 "WLR_BACKENDS": "headless", "WLR_RENDERER": "pixman", "WLR_LIBINPUT_NO_DEVICES": "1"},
            process_group=0, stdin=subprocess.DEVNULL, stdout=self._log, stderr=self._log, **self._as_user)
        try:
            names = wait_for(lambda: self._read(found), timeout, "sway to name its Wayland and X displays",
                             seen=self._state)
            wayland, self.name = names.split()
            # An absolute name: clients keep their own XDG_RUNTIME_DIR.
            self.wayland = os.path.join(runtime, wayland)
            self.swaysock = wait_for(lambda: glob.glob(os.path.join(runtime, "sway-ipc.*.sock")), timeout,
                                     "sway's IPC socket", seen=self._state)[0]
            self.env = {"DISPLAY": self.name, "WAYLAND_DISPLAY": self.wayland, "SWAYSOCK": self.swaysock,
                        "XDG_RUNTIME_DIR": runtime, "PATH": os.environ.get("PATH", "/usr/bin:/bin")}
            if os.geteuid() == 0:
                subprocess.run([sys.executable, "-c", _LET_ROOT_IN, self.name], check=True, timeout=timeout,
                               capture_output=True, **self._as_user)
            self.x = xdisplay.Display(self.name)
            self.root = self.x.screen().root
            # The permanent virtual keyboard: each wtype call brings its own,
            # and keys can be lost when the seat's only keyboard goes away.
            self._keyboard = subprocess.Popen(["wtype", "-s", str(24 * 3600 * 1000)], env=self.env,
                                              stdin=subprocess.DEVNULL, stdout=self._log, stderr=self._log)
            wait_for(lambda: self._keyboard.poll() is None and self.keyboards(), timeout, "a keyboard on the seat",
                     seen=self._state)
            # The X side's own windows, there before any client's, are no
            # program's: with sway 1.12 (Debian testing) one is viewable from
            # the start, an override-redirect 1x1 at -100,-100, not a menu.
            self._own = {shown.window.id for shown in XDisplay.shown_windows(self)}
        except BaseException:
            self.close()
            raise

    @staticmethod
    def _read(path):
        try:
            with open(path) as text:
                return text.read().strip()
        except FileNotFoundError:
            return None

    def _state(self):
        running = "running" if self._process.poll() is None else f"ended with {self._process.returncode}"
        return f"sway {running}; see {self._log.name}"

    def close(self):
        if self.x is not None:
            self.x.close()
            self.x = None
        if self._one_map is not None:
            self._one_map.close()
            self._one_map = None
        stop(self._keyboard)
        # With its group: XWayland, sway's child, may outlive it.
        stop(self._process, group=True)
        self._log.close()

    # What sway sees.

    def swaymsg(self, *arguments):
        return subprocess.run(["swaymsg", *arguments], env=self.env, check=True, capture_output=True,
                              text=True, timeout=30).stdout

    def keyboards(self):
        return [i for i in json.loads(self.swaymsg("-t", "get_inputs")) if i.get("type") == "keyboard"]

    def nodes(self):
        """Sway's windows as its tree describes them, one dict each."""
        found = []

        def walk(node):
            if node.get("pid"):
                found.append(node)
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)

        walk(json.loads(self.swaymsg("-t", "get_tree")))
        return found

    def tree(self):
        """Sway's windows: (sway's id, title, shell, X window id or None, focused, urgent)."""
        return [(node["id"], node.get("name"), node.get("shell"), node.get("window"), node.get("focused"),
                 node.get("urgent")) for node in self.nodes()]

    def node(self, title):
        """What sway's tree says of the window of that title (its app_id, or
        the window_properties it read from an X window), or None."""
        return next((node for node in self.nodes() if node.get("name") == title), None)

    def _shown(self, top, attributes):
        return None if top.id in self._own else XDisplay._shown(self, top, attributes)

    def sway_window(self, title):
        return next((w for w in self.tree() if w[1] == title), None)

    def describe_windows(self):
        described = ", ".join(f'"{title}" {shell}' + (" focused" if focused else "") + (" urgent" if urgent else "")
                              for _, title, shell, _, focused, urgent in self.tree())
        return f"sway: {described or 'no window'}; X: {XDisplay.describe_windows(self)}"

    # Input through wtype: keys as xdotool names them, 'ctrl+s', 'Return', 'q'.

    def keep_one_keymap(self, layouts="us,ru"):
        """Keys from now on come from the tests' own virtual keyboard, whose
        map stays the same from its first key on, as a user's keyboard's
        does, in its first group. Through XWayland 24.1.14, a Qt 6.11 program
        (Debian testing; plain Qt as well as the trainer) reads a key with the
        map it had before the wtype call that sent the key brought its own:
        Ctrl+U came as Ctrl+Escape."""
        if self._one_map is None:
            self._one_map = self.keyboard_with_groups(layouts)

    def key(self, *keys):
        if self._one_map is not None:
            self._one_map.key(0, *keys)
            return
        for key in keys:
            *modifiers, name = key.split("+")
            command = ["wtype"]
            for modifier in modifiers:
                command += ["-M", modifier]
            command += ["-k", name]
            for modifier in reversed(modifiers):
                command += ["-m", modifier]
            subprocess.run(command, env=self.env, check=True, capture_output=True, timeout=30)

    def hold(self, modifier, key, until):
        """wtype makes a keymap of its own for every call: no group to mind."""
        self.key(f"{modifier}+{key}")
        return until()

    def use_layout(self, name):
        if name != "us":
            raise NotImplementedError("wtype brings its own keymap; there is no keyboard group to lock "
                                      "(keyboard_with_groups has one)")

    def keyboard_with_groups(self, layouts, timeout=30):
        """A second virtual keyboard, whose map holds every group of
        `layouts` ('us,ru'), as a user's keyboard does."""
        return KeyboardWithGroups(os.environ["QUORAVEX_WAYLAND_KEYBOARD"], self.env, layouts, timeout)

    def click(self, x, y):
        """What a click on a window does to the focus: sway gives it to that
        window. No pointer event reaches the program."""
        for shown in reversed(self.shown_windows()):
            if not shown.menu and shown.x <= x < shown.x + shown.width and shown.y <= y < shown.y + shown.height:
                self.swaymsg(f"[id={shown.window.id}]", "focus")
                return
        raise AssertionError(f"no window at {x},{y}: {self.describe_windows()}")

    def grab(self, x, y, width, height):
        """The pixels of a rectangle inside one window, the smallest that holds it."""
        for shown in sorted(self.shown_windows(), key=lambda s: s.width * s.height):
            left, top = x - shown.x, y - shown.y
            if 0 <= left and 0 <= top and left + width <= shown.width and top + height <= shown.height:
                return self._window_image(shown.window, left, top, width, height)
        raise AssertionError(f"no window holds {width}x{height}+{x}+{y}: {self.describe_windows()}")

    @staticmethod
    def _window_image(window, x, y, width, height):
        reply = window.get_image(x, y, width, height, X.ZPixmap, 0xFFFFFFFF)
        return Image(width, height, reply.data)

    def screenshot(self):
        """The topmost window, for the evidence of a failure."""
        shown = [s for s in self.shown_windows() if not s.menu]
        if not shown:
            raise AssertionError("no window to show")
        return self._window_image(shown[-1].window, 0, 0, shown[-1].width, shown[-1].height)

    def wait_sway_window(self, title, timeout):
        return wait_for(lambda: self.sway_window(title), timeout, f'sway to show "{title}"',
                        seen=self.describe_windows)



class KeyboardWithGroups:
    """The tests' own virtual keyboard (tests/e2e/tools/WaylandKeyboard.cpp)
    with a keyboard map of several groups; the compositor sends that map to
    the program with the first key."""

    def __init__(self, binary, env, layouts, timeout):
        self._timeout = timeout
        self._process = subprocess.Popen([binary, layouts], env=env, stdin=subprocess.PIPE,
                                         stdout=subprocess.PIPE, text=True)
        self._answer("ready")

    def key(self, group, *keys):
        """Keys as xdotool names them ('alt+h', 'Cyrillic_er', 'Return'),
        each on the key that carries it in `group` (0 for the first layout)."""
        for key in keys:
            self._send(f"{group} {key}")

    def keep_down(self, group, key, until):
        """Presses one key with no modifier, as key() does, and keeps it down until until() returns."""
        self._send(f"{group} {key} down")
        try:
            return until()
        finally:
            self._send(f"{group} {key} up")

    def _send(self, line):
        self._process.stdin.write(line + "\n")
        self._process.stdin.flush()
        self._answer("done")

    def _answer(self, expected):
        ready, _, _ = select.select([self._process.stdout], [], [], self._timeout)
        line = self._process.stdout.readline().strip() if ready else None
        if line != expected:
            status = self._process.poll()
            raise AssertionError(f"the virtual keyboard answered {line!r}, not {expected!r}"
                                 + (f"; it ended with {status}" if status is not None else ""))

    def close(self):
        self._process.stdin.close()
        stop(self._process)
        self._process.stdout.close()
