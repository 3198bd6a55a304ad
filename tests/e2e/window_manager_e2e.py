"""The trainer under a window manager on X11: openbox on an Xvfb of its own,
framing, stacking and focusing the windows. The focus cases of the bare X
server's test, and those that only a window manager makes.

Usage: window_manager_e2e.py PATH-TO-QUORAVEX [unittest arguments]
"""

import os
import subprocess

from Xlib import X, Xatom

import harness
import trainer_e2e
from desktop_keys import DesktopKeysMixin
from focus_cases import CoveredRegulatorMixin
from processes import stop, wait_for
from trainer_e2e import TrainerOnX
from window_identity import DETECTION
from xsession import Shown, XServer


class ManagedXServer(XServer):
    """Xvfb with openbox. The windows are the clients inside openbox's frames,
    at their place on the screen."""

    def __init__(self, folder):
        self._wm = None  # before the server: a failed start closes it
        super().__init__(os.path.join(folder, "xvfb.log"))
        try:
            home = os.path.join(folder, "openbox-home")
            os.mkdir(home)
            # A home of its own: openbox reads no one's configuration but Debian's.
            env = dict(self.env, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
                       XDG_CACHE_HOME=os.path.join(home, "cache"), XDG_DATA_HOME=os.path.join(home, "data"))
            self._wm_log = open(os.path.join(folder, "openbox.log"), "wb")
            self._wm = subprocess.Popen(["openbox", "--sm-disable"], env=env, stdin=subprocess.DEVNULL,
                                        stdout=self._wm_log, stderr=self._wm_log)
            wait_for(self._wm_runs, harness.STARTUP, "openbox to manage the screen",
                     seen=lambda: f"openbox {'running' if self._wm.poll() is None else 'ended'}; "
                                  f"see {self._wm_log.name}")
        except BaseException:
            self.close()
            raise

    def _wm_runs(self):
        prop = self.root.get_full_property(self.atom("_NET_SUPPORTING_WM_CHECK"), X.AnyPropertyType)
        return prop is not None and len(prop.value) > 0

    def close(self):
        if self._wm is not None and self._wm.poll() is None:
            stop(self._wm)
            self._wm_log.close()
        super().close()

    def _client_in(self, frame):
        """The client window inside a frame: the one with WM_STATE."""
        state = self.atom("WM_STATE")
        waiting = [frame]
        while waiting:
            window = waiting.pop(0)
            if window.get_full_property(state, X.AnyPropertyType) is not None:
                return window
            waiting += window.query_tree().children
        return None

    def stacking(self):
        """The managed windows' ids, bottom to top, as openbox stacks them."""
        prop = self.root.get_full_property(self.atom("_NET_CLIENT_LIST_STACKING"), Xatom.WINDOW)
        return list(prop.value) if prop is not None else []

    def frame_geometry(self, window):
        """Left, top, width and height of the frame around a client window."""
        while True:
            parent = window.query_tree().parent
            if parent.id == self.root.id:
                g = window.get_geometry()
                return g.x, g.y, g.width, g.height
            window = parent

    def _shown(self, top, attributes):
        """A framed window as its client, where the client is on the screen."""
        window = top if attributes.override_redirect else self._client_in(top)
        if window is None:
            return None
        g = window.get_geometry()
        at = self.root.translate_coords(window, 0, 0)
        if at.x + g.width <= 0 or at.y + g.height <= 0:
            return None  # openbox keeps a window of its own off the screen
        return Shown(window, self.title(window), at.x, at.y, g.width, g.height, bool(attributes.override_redirect))


class UnderAWindowManagerMixin:
    """For a TrainerTestCase: its X server managed by openbox."""

    FOLDER_PREFIX = "quoravex-wm-"

    @classmethod
    def start_display(cls, folder):
        return ManagedXServer(folder)


# Through its module, so that the bare X server's class does not run here too.
class MenuBarByKeyboardUnderAWindowManager(UnderAWindowManagerMixin, trainer_e2e.MenuBarByKeyboardOnX):
    pass


class TrainerUnderAWindowManager(UnderAWindowManagerMixin, CoveredRegulatorMixin, DesktopKeysMixin, TrainerOnX):

    def test_main_window_is_alone_at_its_place_with_the_focused_key_marked(self):
        # Framed by the window manager: the frame is at the designed place.
        self.wait_first_key_marked()
        self.assertEqual([(s.title, s.menu) for s in self.xs.shown_windows()], [("Quoravex", False)],
                         "the main window alone on the screen")
        x, y, width, height = self.xs.frame_geometry(self.main)
        self.assertEqual((x, y), (218, 127), "left and top of the main window's frame")
        self.exit_from_menu()

    def test_the_tool_windows_stay_above_the_main_window_when_it_is_clicked(self):
        # Transient for the main window, they keep above it as it takes the
        # focus back, as the start box does, and stay where they were designed.
        self.wait_first_key_marked()
        regulator = self.open_regulator()
        self.wait_focus(regulator, "the regulator to take the keyboard focus")
        x, y = self.client()
        self.xs.click(x + harness.PICTURE[0], y + harness.PICTURE[1])
        self.wait_focus(self.main, "a click on the main window to give it the focus")
        detection = self.xs.hold("ctrl", "a", lambda: wait_for(
            lambda: self.xs.window_titled(DETECTION), harness.REACTION, f'Ctrl+A to show "{DETECTION}"',
            seen=self.describe))
        self.wait_focus(detection, "the auto-detection window to take the keyboard focus")
        self.xs.click(x + harness.PICTURE[0], y + harness.PICTURE[1])
        self.wait_focus(self.main, "a second click on the main window to give it the focus")

        names = {self.main.id: "the main window", regulator.id: "the regulator", detection.id: "auto-detection"}
        stacked = [names[window] for window in self.xs.stacking() if window in names]
        self.assertEqual(stacked[0], "the main window", f"bottom to top: {stacked}")
        self.assertEqual([self.xs.frame_geometry(w)[:2] for w in (regulator, detection)], [(289, 191), (289, 356)],
                         "left and top of the tool windows' frames")
        self.xs.close_window(self.main)
        self.assert_ended_cleanly()


if __name__ == "__main__":
    harness.main(__doc__)
