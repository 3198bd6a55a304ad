"""The harness of the end-to-end tests: the test case that every test file
builds on, the sandbox and the pixels (sandbox.py) with the steps a user takes
(user_steps.py), one on the accessibility bus, and the command line of a test
file. The names that the test files take from here stay here."""

import os
import sys
import unittest

from a11y import ROLE_LABEL, AccessibilityBus
from processes import wait_for
from sandbox import (ARTIFACTS, CLIENT_HEIGHT, CLIENT_WIDTH, EMULATOR, ENGLISH_KEY_NAMES, ENGLISH_KEYS, EXIT, FACE,
                     HINT_TO_ENGLISH, HINT_TO_RUSSIAN, KEYCODES, MENU_TITLES, PICTURE, PLACES, REACTION, RIM, RUSSIAN_KEYS, STARTUP,
                     TARGET_KEYS, SandboxTestCase, Trainer, desktop_entry, keeping_evidence, light_grey, marked, near,
                     red)
from user_steps import UserStepsMixin

# What the test files take from here.
__all__ = [
    "ARTIFACTS", "CLIENT_HEIGHT", "CLIENT_WIDTH", "EMULATOR", "ENGLISH_KEY_NAMES", "ENGLISH_KEYS", "EXIT", "FACE",
    "HINT_TO_ENGLISH", "HINT_TO_RUSSIAN", "KEYCODES", "MENU_TITLES", "PICTURE", "PLACES", "REACTION", "RIM",
    "RUSSIAN_KEYS", "STARTUP", "TARGET_KEYS", "SandboxTestCase", "Trainer", "desktop_entry", "keeping_evidence",
    "light_grey", "marked", "near", "red", "UserStepsMixin", "TrainerTestCase", "LabelsOnTheBus", "main",
]


class TrainerTestCase(UserStepsMixin, SandboxTestCase):
    """A trainer started for each test, on a display of the test class, and
    the steps a user takes in it."""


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
    SandboxTestCase.binary = os.path.abspath(sys.argv.pop(1))
    unittest.main(module="__main__", verbosity=2)
