"""A private X server for end-to-end tests: Xvfb on a display it picks itself,
a us,ru keyboard map, real input through xdotool (XTEST), and what the screen
shows read back through the X protocol: windows, titles, geometry, focus and
pixels."""

import collections
import ctypes
import os
import re
import select
import struct
import subprocess
import time
import zlib

from Xlib import XK, X, Xatom
from Xlib import display as xdisplay
from Xlib.ext import xtest
from Xlib.protocol import event as xevent

from processes import stop, wait_for

XK.load_keysym_group("cyrillic")  # the names of the Russian group's keysyms

Shown = collections.namedtuple("Shown", "window title x y width height menu")
FUNCTION_KEY = re.compile(r"F[0-9]+")


class Image:
    """The pixels of a screen rectangle, as the server keeps them: B, G, R, pad."""

    def __init__(self, width, height, data):
        self.width, self.height, self.data = width, height, bytes(data)

    def pixel(self, x, y):
        i = 4 * (y * self.width + x)
        return self.data[i + 2], self.data[i + 1], self.data[i]

    def crop(self, x, y, width, height):
        rows = (self.data[4 * ((y + row) * self.width + x):4 * ((y + row) * self.width + x + width)]
                for row in range(height))
        return Image(width, height, b"".join(rows))

    def fraction(self, test):
        """The share of the pixels (r, g, b) for which test holds."""
        d = self.data
        hits = sum(1 for i in range(0, len(d), 4) if test((d[i + 2], d[i + 1], d[i])))
        return hits / (self.width * self.height)

    def save_png(self, path):
        rgb = bytearray(self.width * self.height * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = self.data[2::4], self.data[1::4], self.data[0::4]
        stride = 3 * self.width
        raw = b"".join(b"\0" + rgb[row * stride:(row + 1) * stride] for row in range(self.height))

        def chunk(kind, body):
            return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

        with open(path, "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n")
            out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)))
            out.write(chunk(b"IDAT", zlib.compress(raw)))
            out.write(chunk(b"IEND", b""))

    def __eq__(self, other):
        return (self.width, self.height, self.data) == (other.width, other.height, other.data)


class _Xkb:
    """The keyboard group, through libX11's XKB calls (python-xlib has none)."""

    USE_CORE_KEYBOARD = 0x100

    def __init__(self, name):
        self._lib = ctypes.CDLL("libX11.so.6")
        self._lib.XOpenDisplay.restype = ctypes.c_void_p
        self._lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self._lib.XkbLockGroup.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_uint]
        self._lib.XkbGetState.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_void_p]
        self._lib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self._lib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self._display = self._lib.XOpenDisplay(name.encode())
        if not self._display:
            raise RuntimeError(f"libX11 cannot open {name}")

    def lock_group(self, group):
        self._lib.XkbLockGroup(self._display, self.USE_CORE_KEYBOARD, group)
        self._lib.XSync(self._display, 0)

    def group(self):
        state = (ctypes.c_ubyte * 32)()  # XkbStateRec; its first byte is the effective group
        if self._lib.XkbGetState(self._display, self.USE_CORE_KEYBOARD, state) != 0:
            raise RuntimeError("XkbGetState failed")
        return state[0]

    def close(self):
        self._lib.XCloseDisplay(self._display)


class XDisplay:
    """What the screen of an X display shows, read through the X protocol:
    windows, titles, geometry, focus and pixels. A session sets `name`, `env`,
    `x` (its connection) and `root`, and brings its own input."""

    def atom(self, name):
        return self.x.intern_atom(name)

    def title(self, window):
        prop = window.get_full_property(self.atom("_NET_WM_NAME"), self.atom("UTF8_STRING"))
        if prop is not None:
            return prop.value.decode("utf-8")
        return window.get_wm_name() or ""

    def shown_windows(self):
        """The viewable top-level windows, bottom to top. Menus are the
        override-redirect ones: popups that no window manager would frame."""
        shown = []
        for top in self.root.query_tree().children:
            try:
                attributes = top.get_attributes()
                if attributes.map_state != X.IsViewable:
                    continue
                window = self._shown(top, attributes)
                if window is not None:
                    shown.append(window)
            except Exception:  # gone between the listing and the question
                continue
        return shown

    def _shown(self, top, attributes):
        """A viewable top-level window as shown, or None to leave it out."""
        g = top.get_geometry()
        return Shown(top, self.title(top), g.x, g.y, g.width, g.height, bool(attributes.override_redirect))

    def describe_windows(self):
        return ", ".join(("menu" if s.menu else f'"{s.title}"') + f" {s.width}x{s.height}+{s.x}+{s.y}"
                         for s in self.shown_windows()) or "no window"

    def window_titled(self, title, other_than=()):
        for s in self.shown_windows():
            if not s.menu and s.title == title and s.window.id not in other_than:
                return s.window
        return None

    def menus(self):
        return [s for s in self.shown_windows() if s.menu]

    def geometry(self, window):
        for s in self.shown_windows():
            if s.window.id == window.id:
                return s.x, s.y, s.width, s.height
        return None

    def focus(self):
        """The window that holds the keyboard focus, or None."""
        focus = self.x.get_input_focus().focus
        return focus if hasattr(focus, "id") else None

    def has_focus(self, window):
        focus = self.focus()
        return focus is not None and focus.id == window.id

    def describe_focus(self):
        focus = self.focus()
        if focus is None:
            return "focus on no window"
        if focus.id == self.root.id:
            return "focus on the root window"
        try:
            return f'focus on "{self.title(focus)}" ({focus.id:#x})'
        except Exception:
            return f"focus on window {focus.id:#x}"

    def text_property(self, window, name):
        """A window's text property (UTF8_STRING or STRING) of that name, or None."""
        prop = window.get_full_property(self.atom(name), X.AnyPropertyType)
        if prop is None:
            return None
        return prop.value.decode("utf-8") if isinstance(prop.value, bytes) else str(prop.value)

    def desktop_identity(self, window):
        """What a desktop finds a window's program by: the desktop entry it
        names (_KDE_NET_WM_DESKTOP_FILE, _GTK_APPLICATION_ID) and its class
        (WM_CLASS: instance, class)."""
        return (self.text_property(window, "_KDE_NET_WM_DESKTOP_FILE"),
                self.text_property(window, "_GTK_APPLICATION_ID"), window.get_wm_class())

    def icon_sizes(self, window):
        """The sizes of the pictures in a window's _NET_WM_ICON (each a width,
        a height and its pixels), in their order."""
        prop = window.get_full_property(self.atom("_NET_WM_ICON"), Xatom.CARDINAL)
        values, sizes, at = (list(prop.value) if prop is not None else []), [], 0
        while at + 2 <= len(values):
            width, height = values[at], values[at + 1]
            sizes.append((width, height))
            at += 2 + width * height
        return tuple(sizes)

    def transient_for(self, window):
        """The id of the window that WM_TRANSIENT_FOR names; None without one."""
        prop = window.get_full_property(Xatom.WM_TRANSIENT_FOR, Xatom.WINDOW)
        return prop.value[0] if prop is not None and len(prop.value) else None

    def pid_of(self, window):
        prop = window.get_full_property(self.atom("_NET_WM_PID"), Xatom.CARDINAL)
        return prop.value[0] if prop else None

    def close_window(self, window):
        """What a window manager does for a click on the close box: it sends a
        WM_DELETE_WINDOW message, which the window must have asked for."""
        delete = self.atom("WM_DELETE_WINDOW")
        if delete not in (window.get_wm_protocols() or []):
            raise AssertionError(f'window "{self.title(window)}" does not take WM_DELETE_WINDOW')
        message = xevent.ClientMessage(window=window, client_type=self.atom("WM_PROTOCOLS"),
                                       data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(message, event_mask=X.NoEventMask)
        self.x.flush()

    def grab(self, x, y, width, height):
        reply = self.root.get_image(x, y, width, height, X.ZPixmap, 0xFFFFFFFF)
        return Image(width, height, reply.data)

    def screenshot(self):
        return self.grab(0, 0, self.WIDTH, self.HEIGHT)  # WIDTH and HEIGHT: the session's screen


class XServer(XDisplay):
    """Xvfb on a display that it picks itself, a us,ru keyboard map, and real
    input through xdotool (XTEST), to whatever window holds the focus."""

    WIDTH, HEIGHT = 1024, 768
    GROUPS = {"us": 0, "ru": 1}

    def __init__(self, log_path):
        self._log = open(log_path, "wb")
        self.x = self._xkb = None
        read_end, write_end = os.pipe()
        # -displayfd: the server takes the first free display number and writes
        # it here once it accepts connections. -noreset keeps the keyboard map
        # when the last client leaves.
        self._process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{self.WIDTH}x{self.HEIGHT}x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=self._log, stderr=self._log)
        os.close(write_end)
        try:
            number = self._read_display_number(read_end, 30)
        finally:
            os.close(read_end)
        try:
            self.name = f":{number}"
            self.env = {"DISPLAY": self.name, "PATH": os.environ.get("PATH", "/usr/bin:/bin")}
            self.x = xdisplay.Display(self.name)
            self.root = self.x.screen().root
            if self.x.screen().root_depth != 24 or self.x.display.info.image_byte_order != X.LSBFirst:
                raise RuntimeError("Xvfb's screen is not 24-bit little-endian")
            self._xkb = _Xkb(self.name)
            self.run("setxkbmap", "-layout", "us,ru")
            query = self.run("setxkbmap", "-query")
            if "us,ru" not in query:
                raise RuntimeError("setxkbmap did not take the us,ru map:\n" + query)
        except BaseException:
            self.close()  # no one else holds the server yet
            raise

    def _read_display_number(self, fd, timeout):
        text = b""
        deadline = time.monotonic() + timeout
        while not text.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([fd], [], [], left)[0]:
                self.close()
                raise RuntimeError(f"Xvfb named no display within {timeout} s; see {self._log.name}")
            part = os.read(fd, 64)
            if not part:
                self.close()
                raise RuntimeError(f"Xvfb ended without naming a display; see {self._log.name}")
            text += part
        return int(text.strip())

    def close(self):
        if self._xkb is not None:
            self._xkb.close()
            self._xkb = None
        if self.x is not None:
            self.x.close()
            self.x = None
        stop(self._process)
        self._log.close()

    def run(self, *command):
        return subprocess.run(command, env=self.env, check=True, capture_output=True, text=True,
                              timeout=30).stdout

    # Input: XTEST events through xdotool, to whatever window holds the focus.

    def use_layout(self, name):
        """Switches the keyboard group as a layout switch key does: it stays
        switched until the next switch. xdotool cannot do this itself, it puts
        the group back after every command. With the ru group locked, xdotool
        types a Cyrillic keysym by pressing the physical key that carries it in
        that group, as a user with the Russian layout does."""
        self._xkb.lock_group(self.GROUPS[name])
        wait_for(lambda: self._xkb.group() == self.GROUPS[name], 5, f"the {name} keyboard group",
                 seen=lambda: f"group {self._xkb.group()}")

    def set_keymap(self, layouts, variants):
        """Another keyboard map, as setxkbmap takes it: 'us,ru' and 'intl,'."""
        self.run("setxkbmap", "-layout", layouts, "-variant", variants)
        query = self.run("setxkbmap", "-query")
        if variants.strip(",") not in query:
            raise RuntimeError(f"setxkbmap did not take the variants {variants}:\n" + query)

    def press_keycodes(self, *codes):
        """Physical keys by their keycodes (evdev numbering), each pressed and
        released through XTEST: the server's keymap and group alone decide
        what they type, dead keys included."""
        for code in codes:
            xtest.fake_input(self.x, X.KeyPress, code)
            xtest.fake_input(self.x, X.KeyRelease, code)
        self.x.sync()

    def key(self, *keys):
        """Key names as xdotool takes them: 'ctrl+s', 'Return', 'Cyrillic_a'.
        A function key alone is pressed as its physical key: xdotool 3.20160805
        looks a keysym up at any level, and where the XKB data give F1 to F12
        the same keysym with Alt as well (xkb-data 2.48, Debian testing), it
        holds Alt down for F10."""
        for key in keys:
            if FUNCTION_KEY.fullmatch(key):
                self.press_keycodes(self._unmodified_keycode(key))
            else:
                self.run("xdotool", "key", key)

    def _unmodified_keycode(self, name):
        """The keycode whose first level in the first group is that keysym."""
        keysym = XK.string_to_keysym(name)
        for code, index in self.x.keysym_to_keycodes(keysym):
            if index == 0:
                return code
        raise RuntimeError(f"no key types {name} without a modifier")

    MODIFIER_KEYS = {"alt": "Alt_L", "ctrl": "Control_L", "shift": "Shift_L"}

    def keycode_of(self, name):
        """The physical key that carries a keysym, named as xdotool names it
        ('Cyrillic_er', 'F10', 'alt'), in some group of the keyboard map."""
        keysym = XK.string_to_keysym(self.MODIFIER_KEYS.get(name, name))
        # The server's map as it is now (setxkbmap came after this connection).
        first = self.x.display.info.min_keycode
        mapping = self.x.get_keyboard_mapping(first, self.x.display.info.max_keycode - first + 1)
        for offset, keysyms in enumerate(mapping):
            if keysym and keysym in keysyms:
                return first + offset
        raise AssertionError(f"no key of the keyboard map carries {name}")

    def key_in_group(self, *keys):
        """Keys as xdotool names them ('alt+Cyrillic_er', 'F10'), each
        pressed and released on the physical key that carries it, through
        XTEST, with the locked keyboard group in force throughout: xdotool
        presses a key that the map holds in one group only (F10, the arrows)
        with that group locked for the moment."""
        for key in keys:
            codes = [self.keycode_of(name) for name in key.split("+")]
            for code in codes:
                xtest.fake_input(self.x, X.KeyPress, code)
            for code in reversed(codes):
                xtest.fake_input(self.x, X.KeyRelease, code)
        self.x.sync()

    def keep_down_in_group(self, key, until):
        """Presses one key as key_in_group does and keeps it down until until() returns."""
        code = self.keycode_of(key)
        xtest.fake_input(self.x, X.KeyPress, code)
        self.x.sync()
        try:
            return until()
        finally:
            xtest.fake_input(self.x, X.KeyRelease, code)
            self.x.sync()

    def hold(self, modifier, key, until):
        """Presses `key` with `modifier` held down until until() returns, as a
        user keeps Ctrl or Alt down until the program has reacted. xdotool
        presses a key found in the other group (a modifier is found in the
        first) by locking that group for the moment of the press; Qt matches a
        shortcut against the group in force when it gets round to the event,
        so a modifier released at once could make Alt+Р an Alt+H."""
        self.run("xdotool", "keydown", modifier)
        try:
            self.run("xdotool", "key", key)
            return until()
        finally:
            self.run("xdotool", "keyup", modifier)

    def keep_down(self, keys, until):
        """Presses `keys` in order and keeps them down until until() returns."""
        for key in keys:
            self.run("xdotool", "keydown", key)
        try:
            return until()
        finally:
            self.run("xdotool", "keyup", *reversed(keys))

    def click(self, x, y):
        # One connection: the server takes the move before the click.
        self.run("xdotool", "mousemove", str(x), str(y), "click", "1")
