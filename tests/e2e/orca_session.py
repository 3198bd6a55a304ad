"""The screen reader of a desktop session, privately: speech-dispatcher with
an output module that writes what it would say to a file instead of a sound
device, and Orca on the test's display and accessibility bus, started through
orca_launcher.py so that its debug log, where every utterance appears as a
"SPEECH OUTPUT" line, is written line by line."""

import os
import re
import subprocess
import sys

from processes import stop, wait_for

HERE = os.path.dirname(os.path.abspath(__file__))
# The voice follows the text on its line; Orca 51 may carry it on over the next lines.
UTTERANCE = re.compile(r"SPEECH OUTPUT: '(.*?) ?'( ?\{.*)?$")
ECHO_MARK = "KEY ECHO"  # orca_launcher.py writes it before each echo of a pressed key


class ScreenReader:
    def __init__(self, root, env, timeout):
        """env: the session's DISPLAY, PATH and DBUS_SESSION_BUS_ADDRESS."""
        self.log_path = os.path.join(root, "orca-debug.log")
        home = os.path.join(root, "reader-home")
        runtime = os.path.join(root, "reader-runtime")
        config = os.path.join(root, "speechd")
        for path in (home, os.path.join(config, "modules"), os.path.join(root, "orca-prefs")):
            os.makedirs(path)
        os.mkdir(runtime, 0o700)
        socket = os.path.join(runtime, "speechd.sock")
        # No sound device: the module's synthesiser appends the text to a
        # file, and the audio output the server insists on opening is ALSA's
        # null device through a configuration of its own.
        alsa = os.path.join(root, "reader-alsa.conf")
        with open(alsa, "w") as conf:
            conf.write("pcm.!default { type null }\n")
        self.said_path = os.path.join(root, "speechd-said.txt")
        with open(os.path.join(config, "speechd.conf"), "w") as conf:
            conf.write('AddModule "file" "sd_generic" "file.conf"\nDefaultModule file\n'
                       'AudioOutputMethod "alsa"\nAudioALSADevice "default"\n')
        with open(os.path.join(config, "modules", "file.conf"), "w") as conf:
            conf.write(f'GenericExecuteSynth "printf \'%s\\\\n\' \\"$DATA\\" >> {self.said_path}"\n'
                       'AddVoice "en" "MALE1" "file"\nAddVoice "ru" "MALE1" "file"\n')
        self.env = dict(env, HOME=home, XDG_RUNTIME_DIR=runtime, XDG_CONFIG_HOME=os.path.join(home, "config"),
                        XDG_DATA_HOME=os.path.join(home, "data"), XDG_CACHE_HOME=os.path.join(home, "cache"),
                        GSETTINGS_BACKEND="memory", LANG="C.UTF-8", ALSA_CONFIG_PATH=alsa,
                        SPEECHD_ADDRESS=f"unix_socket:{socket}")
        self._log = open(os.path.join(root, "reader.out"), "wb")
        self._processes = []
        try:
            self._start(["speech-dispatcher", "--run-single", "--timeout", "0", "--config-dir", config,
                         "--socket-path", socket, "--pid-file", os.path.join(runtime, "speechd.pid"),
                         "--log-dir", root])
            wait_for(lambda: os.path.exists(socket), timeout, "speech-dispatcher's socket")
            self._start([sys.executable, os.path.join(HERE, "orca_launcher.py"), self.log_path,
                         os.path.join(root, "orca-prefs")])
            wait_for(lambda: "Screen reader on." in self.utterances(), timeout, "Orca to start")
        except BaseException:
            self.close()
            raise

    def _start(self, command):
        # Each in a process group of its own, with whatever it starts (the
        # speech module), so that all of it ends together.
        self._processes.append(subprocess.Popen(command, env=self.env, process_group=0, stdin=subprocess.DEVNULL,
                                                stdout=self._log, stderr=subprocess.STDOUT))

    def close(self):
        for process in reversed(self._processes):
            stop(process, group=True)
        self._processes = []
        self._log.close()

    def log_size(self):
        """How far Orca's debug log has come: a place to read on from (log_since)."""
        try:
            return os.path.getsize(self.log_path)
        except FileNotFoundError:
            return 0

    def log_since(self, offset):
        """The lines Orca has logged since log_size() was `offset`."""
        with open(self.log_path, "rb") as log:
            log.seek(offset)
            return log.read().decode("utf-8", "replace").splitlines()

    def utterances(self, echoes=True):
        """Everything Orca has spoken so far, in order; without echoes, not
        the names of the keys pressed."""
        try:
            with open(self.log_path, encoding="utf-8", errors="replace") as log:
                lines = log.read().splitlines()
        except FileNotFoundError:
            return []
        found = []
        echo = False
        for line in lines:
            if line == ECHO_MARK:
                echo = True
                continue
            match = UTTERANCE.search(line)
            if match:
                if echoes or not echo:
                    found.append(match.group(1))
                echo = False
        return found
