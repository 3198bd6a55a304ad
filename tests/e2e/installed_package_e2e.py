"""The trainer as its Debian package installs it: /usr/bin/quoravex on a
private Xvfb with a session bus, typed at through XTEST and read back as a
screen reader reads it. debian/tests runs it against the installed package;
QUORAVEX_TEST_EMULATOR runs a trainer of another architecture under qemu-user.

Usage: installed_package_e2e.py PATH-TO-QUORAVEX [unittest arguments]
"""

import os
import subprocess
import unittest

from a11y import ROLE_LABEL
from harness import EMULATOR, REACTION, LabelsOnTheBus, TrainerTestCase, main
from processes import wait_for

INSTALLED_HELP = "/usr/share/quoravex/Help.txt"
SOURCE_HELP = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "Help.txt")
# What a target label shows, and the key that types it.
TARGET_KEYS = {"F": "f", "J": "j", " ": "space"}


def packaged_version():
    """The upstream part of the installed package's version: 1.0 of 1.0-1."""
    version = subprocess.run(["dpkg-query", "-W", "-f", "${Version}", "quoravex"], check=True,
                             capture_output=True, text=True).stdout
    return version.rsplit("-", 1)[0]


class InstalledPackage(LabelsOnTheBus):
    def setUp(self):
        super().setUp()
        # Started where no Help.txt is: Help must find the installed one.
        os.remove(os.path.join(self.trainer.cwd, "Help.txt"))

    def test_an_exercise_counts_the_right_and_the_wrong_keys(self):
        self.wait_first_key_marked()  # the window takes keys from then on
        self.set_slowest_pace()
        self.start_exercise()
        self.wait_labels("a fresh exercise with no error", errors="0")
        # Right, wrong, right, wrong, right: Q and W are no target of level 1.
        errors = 0
        for wrong in (None, "q", None, "w", None):
            if wrong is None:
                target = self.label("target")
                self.assertIn(target, TARGET_KEYS, "level 1 targets F, J and the space bar")
                self.xs.key(TARGET_KEYS[target])
                self.wait_labels(f"the right key {target!r}, no error more", pressed=target, errors=str(errors))
            else:
                errors += 1
                self.xs.key(wrong)
                self.wait_labels(f"the wrong key {wrong}, counted", pressed=wrong.upper(), errors=str(errors))

        # Finish reports the count in its box.
        count = self.xs.hold("ctrl", "z", lambda: wait_for(
            lambda: self.xs.window_titled("Конец"), REACTION, 'Ctrl+Z to show the box "Конец"',
            seen=self.describe))
        labels = lambda: self.bus.showing(self.application(), ROLE_LABEL)  # noqa: E731
        wait_for(lambda: "Вы сделали 2 ошибок" in labels(), REACTION, "the box to say two errors",
                 seen=lambda: repr(labels()))
        self.wait_focus(count, 'the "Конец" box to take the keyboard focus')
        self.xs.key("Return")
        self.wait_gone(count, 'Enter to close the "Конец" box')
        # The typed line is unlike the targets: a second box says so.
        second = wait_for(lambda: self.xs.window_titled("Конец"), REACTION, 'the second "Конец" box',
                          seen=self.describe)
        self.wait_focus(second, 'the second "Конец" box to take the keyboard focus')
        self.xs.key("Return")
        self.wait_gone(second, 'Enter to close the second "Конец" box')
        self.wait_focus(self.main, "the main window to be active again")
        self.exit_from_menu()

    def test_help_opens_the_installed_document(self):
        arguments = self.choose_help()
        self.assertEqual(arguments, [INSTALLED_HELP], "xdg-open's arguments")
        with open(INSTALLED_HELP, "rb") as installed, open(SOURCE_HELP, "rb") as ours:
            self.assertEqual(installed.read(), ours.read(), "the installed Help.txt is the source's")
        self.exit_from_menu()


class CommandLine(unittest.TestCase):
    def test_version_is_the_packaged_one_without_a_display(self):
        env = {name: value for name, value in os.environ.items() if name not in ("DISPLAY", "WAYLAND_DISPLAY")}
        result = subprocess.run(EMULATOR + [TrainerTestCase.binary, "--version"], env=env, capture_output=True,
                                text=True, timeout=60)
        self.assertEqual((result.returncode, result.stdout, result.stderr),
                         (0, f"Quoravex {packaged_version()}\n", ""))


if __name__ == "__main__":
    main(__doc__)
