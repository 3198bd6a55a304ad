"""The steps a user takes in the trainer: clicks and keys, each followed by
a wait for what the screen shows once the trainer has answered."""

from processes import wait_for
from sandbox import EXIT, MENU_TITLES, PICTURE, REACTION, red


class UserStepsMixin:
    """For a sandbox.SandboxTestCase: self.xs the display, self.main the main
    window, self.trainer the run."""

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
