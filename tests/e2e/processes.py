"""Waiting and stopping, for every process that an end-to-end test starts."""

import os
import signal
import subprocess
import time


class Timeout(AssertionError):
    pass


def wait_for(probe, timeout, what, seen=None, interval=0.01):
    """Polls probe() until it returns something truthy and returns that; fails
    after `timeout` seconds, saying what was awaited and what was last seen."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() >= deadline:
            last = f"; seen instead: {seen()}" if seen else ""
            raise Timeout(f"waited {timeout:g} s for {what}{last}")
        time.sleep(interval)


def stop(process, timeout=10, signal_number=signal.SIGTERM, group=False):
    """Ends a process that a test started, by its PID: the signal, then
    SIGKILL when it has not ended within `timeout` seconds. With `group`, the
    process leads a group of its own (started with process_group=0): the
    signals go to the whole group, and whatever of the group outlives the
    leader is killed after it. SIGKILL for `signal_number` ends it at once,
    as a crash would."""
    if process is None:
        return

    def send(number):
        try:
            if group:
                os.killpg(process.pid, number)
            elif process.poll() is None:
                process.send_signal(number)
        except ProcessLookupError:
            pass

    if process.poll() is None:
        send(signal_number)
        try:
            process.wait(timeout)
        except subprocess.TimeoutExpired:
            send(signal.SIGKILL)
            process.wait()
    if group:
        send(signal.SIGKILL)
