"""The error tone on a desktop's sound server: the real trainer on its own X
server, ALSA's default PCM on a private PipeWire whose only output is a null
sink, the sink's monitor recorded. Wrong keys go in through XTest at set times
on CLOCK_MONOTONIC; the tones are found by their energy in the recording.

Usage: pipewire_tone_e2e.py PATH-TO-QUORAVEX [unittest arguments]
"""

import os
import statistics
import sys
import time

from Xlib import X, XK
from Xlib.ext import xtest

import harness
from pipewire_session import PipeWire, onsets
from harness import ENGLISH_KEYS, REACTION, TrainerTestCase
from processes import wait_for

TICKS_PER_SECOND = os.sysconf("SC_CLK_TCK")
TONE = 0.020  # the error tone's length, in seconds


class ToneOnPipeWire(TrainerTestCase):

    def environment(self, root):
        self.pw = PipeWire(root, REACTION)
        self.addCleanup(self.pw.close)
        self.recorder = self.pw.recorder()
        self.addCleanup(lambda: self.recorder.stop())
        self.recorder.wait_running(REACTION)
        return {"ALSA_CONFIG_PATH": self.pw.alsa_conf}

    # Input at known times.

    def press(self, name):
        """One key through XTest, taken by the server before this returns; returns
        CLOCK_MONOTONIC from just before it was sent. A time read after the
        server's answer may already be later than the tone's onset: the
        trainer can take the key and sound before that answer is read."""
        keycode = self.xs.x.keysym_to_keycode(XK.string_to_keysym(name))
        sent = time.monotonic()
        xtest.fake_input(self.xs.x, X.KeyPress, keycode)
        xtest.fake_input(self.xs.x, X.KeyRelease, keycode)
        self.xs.x.sync()
        return sent

    def wrong_keys(self, count, spacing):
        """`count` presses of Q (never a level 1 target), `spacing` seconds
        apart; returns their send times."""
        sent = []
        due = time.monotonic()
        for _ in range(count):
            if due - time.monotonic() > 0.002:
                time.sleep(due - time.monotonic() - 0.001)
            while time.monotonic() < due:
                pass
            sent.append(self.press("q"))
            due += spacing
        return sent

    def tones_after(self, sent, window, settle=0.3):
        """For each key, the delay from it to the first tone onset within
        `window` seconds after it, or None: once the recording has caught up."""
        time.sleep(settle)
        times = [t for t in map(self.recorder.time_of, onsets(self.recorder.samples(), TONE)) if t is not None]
        found, j = [], 0
        for key in sent:
            while j < len(times) and times[j] < key:
                j += 1
            found.append(times[j] - key if j < len(times) and times[j] - key < window else None)
        return found

    @staticmethod
    def delays(found):
        return sorted(1000 * d for d in found if d is not None)

    def report(self, what, found):
        delays = self.delays(found)
        median = f"{statistics.median(delays):.1f}" if delays else "-"
        spread = f"{delays[0]:.1f}..{delays[-1]:.1f}" if delays else "-"
        print(f"\n[ pipewire ] {what}: {len(delays)} of {len(found)} keys sounded; key to onset median {median} ms "
              f"({spread})", file=sys.stderr)

    def cpu_seconds(self):
        with open(f"/proc/{self.trainer.process.pid}/stat") as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / TICKS_PER_SECOND

    def context_switches(self):
        total = 0
        for task in os.listdir(f"/proc/{self.trainer.process.pid}/task"):
            try:
                with open(f"/proc/{self.trainer.process.pid}/task/{task}/status") as status:
                    total += sum(int(line.split()[1]) for line in status if "ctxt_switches" in line)
            except FileNotFoundError:  # a thread that ended meanwhile
                pass
        return total

    def repaint_after(self, key, places=("typed",), timeout=REACTION):
        """Presses `key` and returns the seconds until one of the places changes on the screen."""
        before = [self.part(self.shot(), p) for p in places]
        sent = self.press(key)
        changed = wait_for(lambda: (any(self.part(self.shot(), p) != b for p, b in zip(places, before))
                                    and time.monotonic()), timeout, f"{key} to be painted", interval=0.0005)
        return changed - sent

    # The cases.

    def test_every_wrong_key_sounds_and_the_window_keeps_pace(self):
        self.set_slowest_pace()
        # The device opens while the start box is up; a user's Enter comes
        # after that, a test's may come sooner on a busy machine.
        pid = self.trainer.process.pid
        self.start_exercise(while_box_is_up=lambda: wait_for(
            lambda: self.pw.linked_to_sink(pid), REACTION, "the trainer's stream to be linked to the sink"))
        first = self.wrong_keys(1, 0)
        found = self.tones_after(first, 0.15)
        self.report("first wrong key of the exercise", found)
        self.assertIsNotNone(found[0], "the first wrong key of an exercise sounds")

        # A wrong key repaints as soon as a right one does: it does not wait for its tone.
        right, wrong = [], []
        while len(right) < 12:
            target = self.marked_target(self.settled())
            self.assertIsNotNone(target, self.describe_marks(self.shot()))
            if target == "space":  # a space adds nothing to see to the typed line
                self.press("space")
                continue
            right.append(self.repaint_after(ENGLISH_KEYS[target]))
            self.settled()
            wrong.append(self.repaint_after("q"))
        right_ms, wrong_ms = statistics.median(right) * 1000, statistics.median(wrong) * 1000
        print(f"\n[ pipewire ] key to repaint, median: right key {right_ms:.1f} ms, wrong key {wrong_ms:.1f} ms",
              file=sys.stderr)

        cpu = self.cpu_seconds()
        found = self.tones_after(self.wrong_keys(200, 0.150), 0.150)
        cpu = self.cpu_seconds() - cpu
        self.report("200 wrong keys 150 ms apart", found)
        print(f"[ pipewire ] the trainer's CPU time for them: {cpu:.2f} s", file=sys.stderr)
        self.assertGreaterEqual(len(self.delays(found)), 195, "tones for 200 wrong keys 150 ms apart")
        self.assertTrue(all(d is not None for d in found[-10:]), f"the last keys sound too: {found[-10:]}")

        found = self.tones_after(self.wrong_keys(20, 0.040), 0.040)
        self.report("20 wrong keys 40 ms apart", found)
        self.assertGreaterEqual(len(self.delays(found)), 18, "tones for 20 wrong keys 40 ms apart")

        self.assertTrue(self.pw.clients_of(pid), "the trainer is PipeWire's client during the exercise")
        self.finish_exercise()
        wait_for(lambda: not self.pw.clients_of(pid), REACTION, "the trainer to close its stream after Finish",
                 seen=lambda: f"clients {self.pw.clients_of(pid)}")
        switches = self.context_switches()
        time.sleep(1)
        print(f"[ pipewire ] after Finish: {self.context_switches() - switches} wake-ups in 1 s", file=sys.stderr)
        self.exit_from_menu()

    def spaced_wrong_keys(self, count):
        """Wrong keys far enough apart that each tone has the device to itself;
        returns the trainer's CPU time for them, the keys' repaint times and
        about when they were sent."""
        cpu = self.cpu_seconds()
        began = time.monotonic()
        painted, sent = [], []
        for k in range(1, count + 1):
            sent.append(time.monotonic())
            painted.append(self.repaint_after("q"))
            time.sleep(max(0.0, began + 0.25 * k - time.monotonic()))
        return self.cpu_seconds() - cpu, painted, sent

    def test_a_dead_server_costs_no_cpu_and_a_restarted_one_sounds_again(self):
        self.start_exercise()
        alive, _, sent = self.spaced_wrong_keys(8)
        found = self.tones_after(sent, 0.25)
        self.assertTrue(all(d is not None for d in found), f"tones before the server goes: {found}")

        self.recorder.stop()
        self.pw.kill()
        dead, painted, _ = self.spaced_wrong_keys(8)
        print(f"\n[ pipewire ] CPU time for 8 wrong keys 250 ms apart: {alive:.3f} s with the server, {dead:.3f} s "
              f"after it died; repaint then median {statistics.median(painted) * 1000:.1f} ms, "
              f"at most {max(painted) * 1000:.1f} ms", file=sys.stderr)
        # Retrying a dead device until the tone's deadline costs a fifth of a second of CPU a tone.
        self.assertLess(dead, alive + 0.1, "CPU time of the trainer while the server is dead")
        self.assertLess(max(painted), 1.0, "the window stays responsive while the server is dead")

        self.pw.start()
        self.recorder = self.pw.recorder()
        self.recorder.wait_running(REACTION)
        found = self.tones_after(self.wrong_keys(10, 0.150), 0.150)
        self.report("after the server came back", found)
        self.assertGreaterEqual(len(self.delays(found)), 8, "the tone is back with the server")
        self.exit_from_menu()


if __name__ == "__main__":
    harness.main(__doc__)
