"""The trainer as a user meets it: the real program on a real X server, driven
by key presses and clicks alone, and judged by what the screen shows, the
sound it plays, the programs it starts and how it ends.

Usage: trainer_e2e.py PATH-TO-QUORAVEX [unittest arguments]
"""

import os
import shutil
import tempfile

from harness import (CLIENT_HEIGHT, CLIENT_WIDTH, ENGLISH_KEY_NAMES, ENGLISH_KEYS, EXIT, HINT_TO_RUSSIAN, KEYCODES,
                     PLACES, REACTION, RUSSIAN_KEYS, TARGET_KEYS, LabelsOnTheBus, TrainerTestCase, light_grey,
                     main, marked, red)
from menu_bar_keys import MenuBarByKeyboardMixin
from processes import Timeout, wait_for
from window_identity import WindowIdentityMixin


class TrainerOnX(WindowIdentityMixin, TrainerTestCase):
    def test_main_window_is_alone_at_its_place_with_the_focused_key_marked(self):
        image = self.wait_first_key_marked()
        esc, f1 = self.part(image, "Esc"), self.part(image, "F1")
        self.assertLess(esc.fraction(light_grey), 0.2, "the focused key is not light grey")
        self.assertGreater(f1.fraction(light_grey), 0.6, "an unfocused key (F1) is light grey")
        self.assertEqual(f1.fraction(marked), 0, "an unfocused key (F1) has no dark blue or yellow")

        # Painted and focused: whatever else the start shows is up by now.
        self.assertEqual([(s.title, s.menu) for s in self.xs.shown_windows()], [("Quoravex", False)],
                         "the main window alone on the screen")
        self.assertEqual(self.xs.pid_of(self.main), self.trainer.process.pid)
        x, y, width, height = self.xs.geometry(self.main)
        self.assertEqual((x, y, width), (218, 127, CLIENT_WIDTH), "left, top and width of the main window")
        self.assertTrue(15 <= height - CLIENT_HEIGHT <= 40,
                        f"height {height}: the client area of {CLIENT_HEIGHT} and a menu bar")
        self.exit_from_menu()

    def test_a_target_missed_at_the_pace_makes_the_typed_line_differ(self):
        self.start_exercise()
        first = self.settled()
        # One second a letter: without a key press the next target comes within
        # a second. A space added to the line does not show; the check that
        # counts is the second box, which only a missed target brings here.
        try:
            self.changed(first, ("targets",) + TARGET_KEYS, "the pace timer to present another target", 3)
        except Timeout:
            pass
        self.finish_exercise(mismatch=True)
        self.exit_from_menu()

    def test_right_and_wrong_keys_are_judged_and_only_wrong_ones_sound(self):
        self.set_slowest_pace()
        target = self.start_exercise()
        before = self.settled()

        self.xs.key(ENGLISH_KEYS[target])
        right = self.changed(before, ("pressed",), f"the typed {target} to show beside Нажато")
        self.assert_same_errors(right, before, f"after a right key ({target})")
        self.assertEqual(len(self.trainer.tone_samples()), 0, "samples recorded after a right key")
        self.assertEqual(self.part(right, "typed").fraction(red), 0, "the typed line stays green")

        self.xs.key("q")
        wrong = self.changed(right, ("errors",), "the error counter to count the wrong key Q")
        samples = wait_for(self.recorded_tone, REACTION, "the error tone in the ALSA recording")
        self.assertAlmostEqual(len(samples), 960, delta=96, msg="one 20 ms tone at 48 kHz")
        self.assertGreater(max(abs(s) for s in samples), 3000, "the tone is audible")
        self.assertGreater(self.part(wrong, "typed").fraction(red), 0, "the typed line turns red")

        target = self.marked_target(wrong)
        self.assertIsNotNone(target, f"after the wrong key: {self.describe_marks(wrong)}")
        self.xs.key(ENGLISH_KEYS[target])
        right_again = self.changed(wrong, ("pressed",), f"the typed {target} to show beside Нажато")
        self.assert_same_errors(right_again, wrong, f"after a right key ({target}) that followed the wrong one")

        self.finish_exercise(mismatch=True)
        self.assertEqual(len(self.trainer.tone_samples()), len(samples), "no tone but the wrong key's")
        self.exit_from_menu()

    def test_russian_layout_takes_cyrillic_letters_typed_with_the_russian_group(self):
        self.set_slowest_pace()
        english = self.settled()
        self.switch_to_russian()
        russian = self.settled()
        for place in ("F", "J"):
            self.assertNotEqual(self.part(russian, place), self.part(english, place),
                                f"the {place} key is relabelled for the Russian layout")

        # Ctrl+S and Ctrl+Z by their physical keys, which carry Ы and Я in this group.
        target = self.start_exercise(("ctrl", "Cyrillic_yeru"))
        image = start = self.settled()
        typed, previous = [], None
        while not {"F", "J"} <= set(typed) and len(typed) < 20:
            self.xs.key(RUSSIAN_KEYS[target])
            if target == "space" and previous == "space":
                # A space after a space changes nothing on the screen unless the
                # next target is another key: wait for that, or a while.
                try:
                    image = self.changed(image, TARGET_KEYS, "the next target", 2)
                except Timeout:
                    image = self.settled()
            else:
                image = self.changed(image, ("pressed", "typed") + TARGET_KEYS,
                                     f"the typed {RUSSIAN_KEYS[target]} to be taken")
            typed.append(target)
            previous, target = target, self.marked_target(image)
            self.assertIsNotNone(target, self.describe_marks(image))
        self.assertTrue({"F", "J"} <= set(typed), f"А and О among the targets typed: {typed}")
        self.assert_same_errors(image, start, f"after the right keys {typed}")
        self.assertEqual(self.part(image, "typed").fraction(red), 0, "the typed line stays green")
        self.assertEqual(len(self.trainer.tone_samples()), 0, "samples recorded after right keys")

        self.finish_exercise(("ctrl", "Cyrillic_ya"), mismatch=False)
        # Start again works only once Finish is over: had a second box come, it would be up.
        self.wait_start_box(("ctrl", "Cyrillic_yeru"))
        self.assertIsNone(self.xs.window_titled("Конец"), "no mismatch box after a line typed right")
        self.xs.key("Return")
        self.exit_from_menu()

    def test_access_keys_work_in_either_keyboard_group(self):
        # Тренажер by Alt and the key that carries Р, then Начать by the key
        # that carries Н, as each group names that key; Выход by Ы's key.
        self.set_slowest_pace()  # no target comes and goes between Start and Finish
        for group, (er, en) in (("us", ("h", "y")), ("ru", ("Cyrillic_er", "Cyrillic_en"))):
            with self.subTest(group=group):
                self.xs.use_layout(group)
                self.xs.hold("alt", er, self.wait_menu)
                self.xs.key(en)
                box = wait_for(lambda: self.xs.window_titled("Начало тренировки"), REACTION,
                               f'the start box, from Alt+{er} and {en} in the {group} group', seen=self.describe)
                self.wait_focus(box, "the start box to take the keyboard focus")
                self.xs.key("Return")
                self.wait_gone(box, "Enter to close the start box")
                self.wait_focus(self.main, "the main window to be active again")
                self.finish_exercise(("ctrl", "z" if group == "us" else "Cyrillic_ya"), mismatch=False)
        self.xs.use_layout("us")
        self.xs.hold("alt", "s", lambda: self.trainer.wait(EXIT))
        self.assert_ended_cleanly()

    def test_help_opens_help_txt_of_the_current_directory(self):
        arguments = self.choose_help()
        self.assertEqual(arguments, [os.path.join(os.path.realpath(self.trainer.cwd), "Help.txt")],
                         "xdg-open's arguments")
        self.exit_from_menu()

    def test_closing_the_main_window_while_the_regulator_is_shown_ends_the_program(self):
        self.open_regulator()
        self.xs.close_window(self.main)
        self.assert_ended_cleanly()


class InstalledTrainer(TrainerTestCase):
    """The trainer as an install lays it out, <prefix>/bin/quoravex beside
    <prefix>/share/quoravex/Help.txt, started from a folder with no Help.txt."""

    def setUp(self):
        built = self.binary
        prefix = tempfile.mkdtemp(dir=self.tmp)
        installed = os.path.join(prefix, "bin", "quoravex")
        os.makedirs(os.path.dirname(installed))
        shutil.copy2(built, installed)
        self.installed_help = os.path.join(os.path.realpath(prefix), "share", "quoravex", "Help.txt")
        os.makedirs(os.path.dirname(self.installed_help))
        with open(self.installed_help, "w") as help_file:
            help_file.write("Помощь\n")
        self.binary = installed
        super().setUp()
        # Read only once Help is chosen: gone before that.
        os.remove(os.path.join(self.trainer.cwd, "Help.txt"))

    def test_help_opens_the_installed_help_txt_where_the_current_directory_has_none(self):
        arguments = self.choose_help()
        self.assertEqual(arguments, [self.installed_help], "xdg-open's arguments")
        self.exit_from_menu()


class TrainerOnTheAccessibilityBus(LabelsOnTheBus):
    """What a screen reader finds."""

    def keys_by_place(self):
        """The on-screen keys that the bus shows, by their place in the client area."""
        applications = wait_for(self.bus.applications, REACTION, "the trainer on the accessibility bus")
        self.assertEqual(len(applications), 1, f"applications on the bus: {applications}")
        buttons = wait_for(lambda: self.bus.push_buttons(applications[0]), REACTION,
                           "the trainer's push buttons on the accessibility bus")
        x, y = self.client()
        return {(bx - x, by - y, width, height): name for name, (bx, by, width, height) in buttons}

    def test_every_key_is_named_by_its_caption_and_follows_the_layout(self):
        keys = self.keys_by_place()
        self.assertEqual(sorted(keys.values()), sorted(ENGLISH_KEY_NAMES), "the names of the 71 keys")
        self.assertEqual({p: keys.get(PLACES[p]) for p in ("Esc", "F", "J", "space")},
                         {"Esc": "Esc", "F": "F", "J": "J", "space": "Пробел"}, "names at their places")
        self.switch_to_russian()
        keys = self.keys_by_place()
        self.assertEqual((keys.get(PLACES["F"]), keys.get(PLACES["J"]), keys.get(PLACES["space"])),
                         ("А", "О", "Пробел"), "names after the switch to the Russian layout")
        self.exit_from_menu()

    def test_the_typed_line_reports_each_letter_at_its_place_in_the_whole_line(self):
        # Far more letters than the part of the line that its widget holds.
        count = 400
        log = self.bus.listen("object:text-changed", "object:text-caret-moved")
        self.addCleanup(log.close)
        self.start_exercise()
        self.xs.key(*["q"] * count)  # wrong keys, each shown in the typed line

        def inserted():
            letters = [e for e in log.events() if e[1] == "TextChanged" and e[2] == "insert" and e[5] == "Q"]
            return letters if len(letters) >= count else None

        letters = wait_for(inserted, REACTION, f"{count} typed letters reported inserted",
                           seen=lambda: str(log.events()[-6:]))
        line = letters[0][0]
        self.assertEqual({path for path, *_ in letters}, {line}, "the letters of one line")
        self.assertEqual([(one, two) for _, _, _, one, two, _ in letters], [(i, 1) for i in range(count)],
                         "each letter inserted at its place in the whole line")
        changes = [e for e in log.events() if e[0] == line and e[1] == "TextChanged"]
        self.assertEqual(len(changes), count, f"only the letters, no part taken afresh: {changes[-3:]}")
        carets = [one for path, member, _, one, _, _ in log.events() if path == line and member == "TextCaretMoved"]
        self.assertEqual(carets[-1:], [count], "the caret after the last letter")
        self.finish_exercise(mismatch=True)
        self.exit_from_menu()


class MenuBarByKeyboardOnX(MenuBarByKeyboardMixin, LabelsOnTheBus):
    """The keys on their physical keys through XTEST, the keyboard group locked."""

    def press(self, group, *keys):
        self.xs.use_layout(group)
        self.xs.key_in_group(*keys)

    def keep_down(self, group, key, until):
        self.xs.use_layout(group)
        return self.xs.keep_down_in_group(key, until)

    def start_slow_exercise(self, group):
        self.set_slowest_pace()
        self.xs.use_layout(group)
        self.start_exercise(("ctrl", "s" if group == "us" else "Cyrillic_yeru"))


class DeadKeysOnX(LabelsOnTheBus):
    """The US international keymap: the apostrophe and grave keys are dead
    keys, and the key after one makes the character typed."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.xs.set_keymap("us,ru", "intl,")

    def test_a_dead_key_and_the_next_key_type_one_character_judged_as_any_other(self):
        self.wait_first_key_marked()  # the window takes keys from then on
        self.set_slowest_pace()
        self.start_exercise()
        # Level 1 targets F, J or space: every character here is a wrong key.
        steps = (
            (("apostrophe", "space"), "'", "1"),
            (("grave", "space"), "`", "2"),
            (("apostrophe", "e"), "?", "3"),  # é, which Windows-1251 lacks, as any such character
            (("apostrophe", "j"), "?", "4"),  # j with a combining accent: one character
        )
        for keys, pressed, errors in steps:
            self.xs.press_keycodes(*(KEYCODES[k] for k in keys))
            self.wait_labels(f"{' + '.join(keys)} to type {pressed!r}, the one error more",
                             pressed=pressed, errors=errors)

        # A dead key before a letter it does not combine with (grave and F or J) leaves the letter.
        target = self.label("target")
        for _ in range(20):
            if target in ("F", "J"):
                break
            self.xs.press_keycodes(KEYCODES["space"])
            self.wait_labels("the space typed", pressed=" ")
            target = self.label("target")
        self.assertIn(target, ("F", "J"), "a letter among 20 targets")
        errors = self.label("errors")
        self.xs.press_keycodes(KEYCODES["grave"], KEYCODES[target.lower()])
        self.wait_labels(f"grave + {target} to type {target}, a right key", pressed=target, errors=errors)
        self.finish_exercise(mismatch=True)
        self.exit_from_menu()


class LayoutHintOnX(LabelsOnTheBus):
    def test_latin_letters_in_a_russian_exercise_bring_a_hint_that_a_right_key_takes_away(self):
        self.wait_first_key_marked()  # the window takes keys from then on
        self.set_slowest_pace()
        self.switch_to_russian()
        self.xs.use_layout("us")  # the group a Russian exercise should not be typed in
        self.start_exercise()
        self.xs.press_keycodes(KEYCODES["q"], KEYCODES["w"])
        self.wait_labels("two Latin letters, two errors", errors="2")
        self.assertEqual(self.xs.menus(), [], "no hint after two letters")
        self.assertEqual(self.hints_shown(), [])

        self.xs.press_keycodes(KEYCODES["e"])
        self.wait_labels("the third Latin letter, the third error", errors="3", pressed="E")
        tip = wait_for(self.xs.menus, REACTION, "the hint to show", seen=self.describe)
        self.assertEqual(len(tip), 1, self.describe())
        x, y = self.client()
        left, top, _, height = PLACES["typed"]
        self.assertEqual((tip[0].x, tip[0].y), (x + left, y + top + height + 2), "just under the typed line")
        wait_for(lambda: self.hints_shown() == [HINT_TO_RUSSIAN], REACTION, "the hint's text on the bus",
                 seen=self.hints_shown)
        self.assertTrue(self.xs.has_focus(self.main), f"the main window keeps the focus: {self.describe()}")
        image = self.settled()
        target = self.marked_target(image)
        self.assertIsNotNone(target, f"the next target's key keeps its mark: {self.describe_marks(image)}")

        self.xs.use_layout("ru")
        self.xs.key(RUSSIAN_KEYS[target])
        wait_for(lambda: not self.xs.menus(), REACTION, "a right key to take the hint away", seen=self.describe)
        self.wait_labels("the right key, no error more", errors="3")
        self.assertEqual(self.hints_shown(), [])
        self.finish_exercise(("ctrl", "Cyrillic_ya"), mismatch=True)
        self.exit_from_menu()


if __name__ == "__main__":
    main(__doc__)
