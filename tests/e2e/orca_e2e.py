"""The trainer with a real screen reader: Orca on the test's own X server,
session bus and accessibility bus, its speech going to a speech-dispatcher
module that writes instead of sounding, and what it says read from its debug
log. What a blind learner hears: every target once, by the key's name, and
nothing that the learner did not cause.

Usage: orca_e2e.py PATH-TO-QUORAVEX [unittest arguments]
"""

import os
import re
import shutil
import signal
import sys
import time

import harness
from a11y import ROLE_FRAME, ROLE_LABEL, AccessibilityBus
from orca_session import ScreenReader
from processes import Timeout, wait_for

REACTION = harness.REACTION
# Orca has said all it will about an event once it has been silent this long.
QUIET = 1.5
TARGET_LABEL = (264, 8, 45, 24)  # Label4 in the client area: the pending target
# Keys for the targets' characters, and a key that is never a target.
PRESS = {"F": "f", "J": "j", " ": "space"}
WRONG = "x"
SPOKEN = {"F": "F", "J": "J", " ": "Пробел"}
CHATTER = ("selected", "unselected")


def orca_release():
    from orca import orca_platform
    return int(orca_platform.version.split(".")[0])


ORCA = orca_release()
# How Orca names a push button's role: Orca 43 (Debian 12) says "push button",
# Orca 48 (Debian 13) and 51 (Debian testing) "button". Orca 43 ends a
# window's name and role with a full stop, Orca 48 and 51 do not: windows are
# compared without it (plain()).
BUTTON = "push button" if ORCA < 48 else "button"
MAIN_FRAME = "Quoravex frame"
# Orca 46 to 48 read the keyboard themselves, beside the program. When one
# handles a key after the window that the key opened is already active, it
# speaks the window and takes the window's focused control for its focus
# without a word (its debug log: "Notify: False"), and then takes the
# program's focus event for that control for the focus it has already
# ("Setting locus of focus to existing locus of focus"). Which comes first is
# a race, and a slower program (the sanitizer build) loses it more often:
# there Orca 48 may leave that control unsaid, and its debug log then shows
# that the program did report the focus (assert_focus_taken_silently).
# Orca 43 (Debian 12) had no such step, and Orca 49 removed it (its typing
# echo moved to a presenter of its own): with them, and with Orca 51 (Debian
# testing), every window that a key opens is heard with its control.
SILENT_FOCUS_RACE = 46 <= ORCA <= 48
# A role as Orca's debug log names it, whichever of these releases writes it.
LOGGED_ROLE = {"button": "(?:push )?button", "slider": "slider", "text": "text"}


def main_window(utterance):
    """The main window announced: with its role, or by its name alone, as
    Orca 48 does on its return after a box and Orca 51 when it presents the
    window with its focused control."""
    return plain(utterance) == MAIN_FRAME or (ORCA >= 48 and plain(utterance) == "Quoravex")


def window_announced(heard, title, role):
    """A window among the utterances, by its name and role; Orca 51 (Debian
    testing) names a window that it presents with its focused control by its
    name alone, and says the role only where no control follows."""
    said = [plain(u) for u in heard]
    return f"{title} {role}" in said or (ORCA >= 49 and title in said)


def plain(utterance):
    return utterance.strip().rstrip(".").strip()


class TrainerWithOrca(harness.TrainerTestCase):
    terminated = False

    @classmethod
    def terminate(cls, *_):
        cls.terminated = True
        raise SystemExit("terminated")

    def environment(self, root):
        if self.terminated:
            raise SystemExit("terminated")
        bus = AccessibilityBus(root, self.xs.env, REACTION)
        self.addCleanup(bus.close)
        self.bus = bus
        self.reader = ScreenReader(root, dict(self.xs.env, DBUS_SESSION_BUS_ADDRESS=bus.address), harness.STARTUP)
        self.addCleanup(self.reader.close)
        self.heard = 0  # utterances already judged
        return {"DBUS_SESSION_BUS_ADDRESS": bus.address, "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}

    def keep_evidence(self):
        super().keep_evidence()
        print("Orca said:\n  " + "\n  ".join(map(repr, self.reader.utterances())), file=sys.stderr)
        if harness.ARTIFACTS:
            path = os.path.join(harness.ARTIFACTS, self.id().rsplit(".", 1)[-1] + ".orca.log")
            shutil.copyfile(self.reader.log_path, path)
            print(f"Orca's debug log: {path}", file=sys.stderr)

    # What Orca says.

    def said(self, what, *probe, timeout=REACTION, settle=True):
        """Waits until Orca has said something that makes probe(utterances)
        true and (with settle) has then been quiet; returns, and passes,
        everything said since the last call, but for the echoes of the keys
        pressed."""
        new = lambda: self.reader.utterances(echoes=False)[self.heard:]  # noqa: E731
        if probe:
            wait_for(lambda: probe[0](new()), timeout, f"Orca to say {what}", seen=lambda: repr(new()))
        count, since, deadline = len(new()), time.monotonic(), time.monotonic() + timeout
        while settle and time.monotonic() - since < QUIET:
            if time.monotonic() > deadline:
                raise Timeout(f"Orca never fell silent after {what}; said {new()!r}")
            time.sleep(0.1)
            if len(new()) != count:
                count, since = len(new()), time.monotonic()
        heard = new()
        self.heard += len(heard)
        return heard

    def said_containing(self, what, *texts, timeout=REACTION):
        return self.said(what, lambda heard: all(any(t in u for u in heard) for t in texts), timeout=timeout)

    def assert_focus_taken_silently(self, since, role, name, moment):
        """Under Orca 46 to 48, a control left unsaid in a window that a key
        opened: Orca's debug log since `since` (reader.log_size()) shows the
        program's focus event for that control (object:state-changed:focused
        with detail 1), Orca taking the control for its focus without a word
        ("Notify: False"), and, after both, the program's event taken for the
        focus Orca already had ("existing locus of focus"). Orca logs an event
        when its loop takes it from the bus, which may be before or after it
        has handled the key. A program that never reported the focus fails."""
        self.assertTrue(SILENT_FOCUS_RACE, f"{moment}: Orca {ORCA} was to say the control")
        log = self.reader.log_since(since)
        control = rf"\[{LOGGED_ROLE[role]}: '{re.escape(name)}'\]"

        def first(pattern, start=0):
            return next((i for i in range(start, len(log)) if re.search(pattern, log[i])), None)

        event = first(rf"EVENT MANAGER: object:state-changed:focused for {control} in .*\(1, ")
        self.assertIsNotNone(event, f"{moment}: the program reported the focus of {role} {name!r}: no "
                                    f"object:state-changed:focused for it in Orca's debug log")
        silent = first(rf"FOCUS MANAGER: Changing locus of focus from .* to {control}\. Notify: False")
        self.assertIsNotNone(silent, f"{moment}: {role} {name!r} unsaid, but Orca did not take it for its "
                                     f"focus without a word (no \"Notify: False\" for it in its debug log)")
        existing, start = None, max(event, silent)
        while existing is None:
            request = first(rf"FOCUS MANAGER: Request to set locus of focus to {control}", start + 1)
            if request is None:
                break
            outcome = first(r"FOCUS MANAGER: (Changing locus of focus|Setting locus of focus to existing)", request + 1)
            if outcome is not None and "existing locus of focus" in log[outcome]:
                existing = outcome
            start = request
        self.assertIsNotNone(existing, f"{moment}: {role} {name!r} unsaid, but Orca's debug log does not show "
                                       f"the program's focus event taken for the \"existing locus of focus\"")

    def target(self):
        """The pending target as the trainer shows it (Label4), read on the accessibility bus."""
        x, y = self.client()
        place = (x + TARGET_LABEL[0], y + TARGET_LABEL[1], TARGET_LABEL[2], TARGET_LABEL[3])
        labels = self.bus.controls(self.application(), ROLE_LABEL)
        found = [name for name, extents in labels if extents == place]
        if len(found) != 1:
            raise AssertionError(f"no one label at {place}: {labels}")
        return found[0]

    def application(self):
        """The trainer among the applications on the bus (Orca is one as well)."""
        return wait_for(lambda: self.bus.application_named("Quoravex"), REACTION,
                        "the trainer on the accessibility bus")

    def open_trainer_menu(self, first):
        """The menu Тренажер by its access key, Alt+Р in the Russian layout,
        with its first enabled item; then the English layout again, for typing."""
        self.xs.use_layout("ru")
        # While Orca listens to the keys, Qt hands each one to it and waits for
        # the answer; on a loaded machine that answer can time out and the
        # access key is lost (Qt warns "keyEventError NoReply"). Pressed again
        # then, as a user would.
        for attempt in range(3):
            try:
                self.xs.hold("alt", "Cyrillic_er", lambda: self.said_containing("the menu Тренажер", first,
                                                                               timeout=REACTION / 3))
                break
            except Timeout:
                if attempt == 2:
                    raise
        self.xs.use_layout("us")

    def assert_announced_once(self, heard, key, moment):
        """Orca said the target's key, by its name, once, and nothing else."""
        name = SPOKEN[key]
        naming = [u for u in heard if plain(u) in (name, f"{name} {BUTTON}")]
        self.assertEqual(len(naming), 1, f"{moment}: the key {name!r} spoken once; Orca said {heard!r}")
        self.assertEqual([u for u in heard if u not in naming], [],
                         f"{moment}: nothing but the key {name!r}; Orca said {heard!r}")

    def start(self):
        """Start (Ctrl+S): the start box is read; Enter closes it."""
        box = self.wait_start_box(("ctrl", "s"))
        self.wait_focus(box, "the start box to take the keyboard focus")
        self.said_containing("the start box", "Начало тренировки",
                             'Перед началом нажмите кнопку "Enter". Для завершения - пункт меню "Закончить"')
        self.started = self.reader.log_size()  # for the first target (assert_focus_taken_silently)
        self.xs.key("Return")
        self.wait_gone(box, "Enter to close the start box")
        self.wait_focus(self.main, "the main window to be active again, to type on without a click")

    def finish(self):
        """Finish (Ctrl+Z): both boxes read, the error count and the mismatch
        (every exercise here types a wrong key), each closed with Enter."""
        count = self.xs.hold("ctrl", "z", lambda: wait_for(
            lambda: self.xs.window_titled("Конец"), REACTION, 'Ctrl+Z to show the box "Конец"'))
        self.wait_focus(count, 'the "Конец" box to take the keyboard focus')
        self.said_containing("the error count", "Конец", "Вы сделали")
        self.xs.key("Return")
        self.wait_gone(count, 'Enter to close the "Конец" box')
        second = wait_for(lambda: self.xs.window_titled("Конец"), REACTION, 'the second "Конец" box')
        self.wait_focus(second, 'the second "Конец" box to take the keyboard focus')
        self.said_containing("the mismatch", "Введенный вами текст не совпадает с нужным")
        self.xs.key("Return")
        self.wait_gone(second, 'Enter to close the second "Конец" box')
        self.wait_focus(self.main, "the main window to be active again")

    # The journeys.

    def test_windows_are_frames_and_dialogs_and_every_control_is_named(self):
        heard = self.said_containing("the main window and its first key", f"Esc {BUTTON}")
        self.assertTrue(window_announced(heard, "Quoravex", "frame"), f"the main window announced; Orca said {heard!r}")
        self.assertIn((ROLE_FRAME, "Quoravex"), self.bus.windows(self.application()), "the main window is a frame")

        since = self.reader.log_size()
        regulator = self.xs.hold("ctrl", "u", lambda: wait_for(
            lambda: self.xs.window_titled("Регулятор скорости"), REACTION, "the regulator"))
        slider = lambda u: "slider" in u  # noqa: E731
        if SILENT_FOCUS_RACE:
            # The race of SILENT_FOCUS_RACE, which Ctrl+U almost always loses:
            # Orca handles the U after the Ctrl, by then the regulator is up.
            heard = self.said_containing("the regulator", "Регулятор скорости frame")
        else:
            heard = self.said("the regulator and its track bar",
                              lambda h: window_announced(h, "Регулятор скорости", "frame") and any(map(slider, h)))
        self.assertTrue(window_announced(heard, "Регулятор скорости", "frame"), f"Orca said {heard!r}")
        if any(map(slider, heard)):
            slider_said = next(u for u in heard if slider(u))
            self.assertIn("Время, за которое вы вводите одну букву:", slider_said, "the track bar named by its label")
            self.assertIn("1 секунд", " ".join(heard), "the track bar's value read with its unit")
        else:
            self.assert_focus_taken_silently(since, "slider", "Время, за которое вы вводите одну букву: ",
                                             "the regulator's track bar")
        self.xs.key("Right")
        heard = self.said_containing("the new value", "2 секунд")
        self.assertEqual([plain(u) for u in heard], ["2 секунд"], "the value with its unit, no bare number")
        self.xs.close_window(regulator)
        self.wait_gone(regulator, "the regulator to close")
        self.xs.click(self.client()[0] + harness.PICTURE[0], self.client()[1] + harness.PICTURE[1])
        self.wait_focus(self.main, "the main window to take the focus back on a click")
        self.said("the main window again")

        since = self.reader.log_size()
        detection = self.xs.hold("ctrl", "a", lambda: wait_for(
            lambda: self.xs.window_titled("Автоопределение скорости"), REACTION, "the auto-detection window"))
        field = lambda u: "Слово для ввода" in u  # noqa: E731
        if SILENT_FOCUS_RACE:  # as with the regulator
            heard = self.said_containing("the auto-detection window", "Автоопределение скорости frame")
        else:
            heard = self.said("the auto-detection window, its field and the instructions",
                              lambda h: window_announced(h, "Автоопределение скорости", "frame") and
                              any(map(field, h)) and any("Введите в тектовое поле слово" in u for u in h))
        self.assertTrue(window_announced(heard, "Автоопределение скорости", "frame"), f"Orca said {heard!r}")
        if not any(map(field, heard)):
            self.assert_focus_taken_silently(since, "text", "Слово для ввода", "the auto-detection field")
        self.xs.close_window(detection)
        self.wait_gone(detection, "the auto-detection window to close")
        self.xs.click(self.client()[0] + harness.PICTURE[0], self.client()[1] + harness.PICTURE[1])
        self.wait_focus(self.main, "the main window to take the focus back on a click")
        self.said("the main window again")
        # Hidden again, the two windows stay in the accessibility tree by
        # their names: none of the program's windows is an unnamed frame.
        windows = self.bus.windows(self.application())
        self.assertEqual([w for w in windows if not w[1]], [], f"an unnamed window among {windows}")
        for title in ("Регулятор скорости", "Автоопределение скорости"):
            self.assertIn((ROLE_FRAME, title), windows, "a hidden window on the accessibility bus")

        # About from the keyboard: the menu "?" next to Тренажер, its second item.
        self.open_trainer_menu("Начать")
        self.xs.key("Right")
        self.said_containing("the menu ?", "Помощь")
        since = self.reader.log_size()
        self.xs.key("Down", "Return")
        # Every text of About, the short ones as well: Orca itself reads only
        # a dialog's texts of three words or more, and takes the shorter ones
        # for the labels of fields.
        copyright = "© 2026 Разработчики Quoravex"
        texts = [copyright, "Полезная программа для разработки пальцев на клавиатуре", "Version 1.0"]
        ok = lambda u: plain(u) == f"OK {BUTTON}"  # noqa: E731
        dialog = lambda h: window_announced(h, "О программе", "dialog") or any(  # noqa: E731
            u.startswith("О программе dialog") for u in h)
        heard = self.said("About and its texts", lambda h: dialog(h) and all(any(t in u for u in h) for t in texts)
                          and (SILENT_FOCUS_RACE or any(map(ok, h))))
        others = " ".join(heard).replace(copyright, "")
        self.assertIn("Quoravex", others, f"the product's name read, not only the copyright; Orca said {heard!r}")
        if not any(map(ok, heard)):
            self.assert_focus_taken_silently(since, "button", "OK", "About's OK button")

    def test_every_target_is_spoken_once_and_nothing_else(self):
        self.said_containing("the main window", f"Esc {BUTTON}")
        self.set_slowest_pace()  # the targets move on only with the keys pressed
        self.said("the regulator")
        self.start()
        first = self.target()
        if SILENT_FOCUS_RACE:
            heard = self.said("the main window active again", lambda h: any(map(main_window, h)))
        else:
            heard = self.said("the main window active again and the first target",
                              lambda h: any(map(main_window, h)) and any(SPOKEN[first] in u for u in h))
        self.assertEqual(len([u for u in heard if main_window(u)]), 1,
                         f"the main window active again; Orca said {heard!r}")
        others = [u for u in heard if not main_window(u)]
        if others or not SILENT_FOCUS_RACE:
            self.assert_announced_once(others, first, "the start")
        else:
            self.assert_focus_taken_silently(self.started, "button", SPOKEN[first], "the first target")
        seen = set()
        previous = first
        for press in range(18):
            key = WRONG if press % 3 == 2 else PRESS[previous]
            self.xs.key(key)
            time.sleep(0.2)
            target = self.target()
            moment = ("after a wrong key" if key == WRONG else
                      "the same key again" if target == previous else "another key")
            heard = self.said(f"the target {SPOKEN[target]!r} ({moment})",
                              lambda h, n=SPOKEN[target]: any(plain(u) in (n, f"{n} {BUTTON}") for u in h))
            self.assert_announced_once(heard, target, f"press {press + 1}, {moment}")
            seen.add(moment)
            previous = target
            if len(seen) == 3 and press >= 5:
                break
        self.assertEqual(seen, {"after a wrong key", "the same key again", "another key"}, "the cases met")

        self.finish()

    def test_the_layout_hint_is_spoken_once(self):
        self.said_containing("the main window", f"Esc {BUTTON}")
        self.set_slowest_pace()
        self.said("the regulator")
        self.start()
        self.said("the main window active again", lambda h: any(map(main_window, h)))
        # Ы, В and А with the Russian group: never targets of an English exercise.
        self.xs.use_layout("ru")
        for key in ("Cyrillic_yeru", "Cyrillic_ve", "Cyrillic_a"):
            self.xs.key(key)
            time.sleep(0.2)
        heard = self.said_containing("the layout hint", harness.HINT_TO_ENGLISH)
        self.assertEqual(sum(harness.HINT_TO_ENGLISH in u for u in heard), 1, f"spoken once; Orca said {heard!r}")
        # One more wrong letter while it shows, then a right key: it is not said again.
        self.xs.key("Cyrillic_yeru")
        time.sleep(0.2)
        self.xs.use_layout("us")
        self.xs.key(PRESS[self.target()])
        heard = self.said("the keys after the hint", lambda h: len(h) > 0)
        self.assertFalse([u for u in heard if harness.HINT_TO_ENGLISH in u], f"said again; Orca said {heard!r}")
        self.finish()

    def test_the_menu_stays_with_the_keyboard_during_an_exercise(self):
        self.said_containing("the main window", f"Esc {BUTTON}")
        self.start()  # at the quickest pace, a target a second
        # The menu is opened after the next tick: without a window manager the
        # X server's activation of the main window comes after the program's
        # own, and closes a menu opened in between.
        self.said("the main window active again, the first target and the next",
                  lambda h: any(map(main_window, h)) and len(h) - list(map(main_window, h)).index(True) >= 3,
                  settle=False)
        self.open_trainer_menu("Закончить")
        # Three ticks: none may take the focus from the menu.
        time.sleep(3.5)
        heard = self.said("nothing while the menu is open")
        self.assertFalse([u for u in heard if BUTTON in u or plain(u) in CHATTER],
                         f"the menu keeps the focus; Orca said {heard!r}")
        self.xs.key("Down")
        self.said_containing("the next item", "Раскладка")
        # Closed, the menu leaves the menu bar active, with its title marked.
        self.xs.key("Escape")
        time.sleep(2.5)
        heard = self.said("nothing while the menu bar is active")
        self.assertFalse([u for u in heard if BUTTON in u], f"the menu bar keeps the focus; Orca said {heard!r}")
        self.xs.key("Escape", "Escape")
        heard = self.said("the target's key once the menu closes",
                          lambda h: any(BUTTON in u for u in h), settle=False)
        self.finish()


if __name__ == "__main__":
    # Ended from outside (a test timeout): the clean-ups still stop the
    # screen reader, the buses and the X server.
    signal.signal(signal.SIGTERM, TrainerWithOrca.terminate)
    harness.main(__doc__)
