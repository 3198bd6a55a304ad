"""A private PipeWire for end-to-end tests: the server and wireplumber on a
runtime folder, session bus and config folder of their own, a null sink as the
only output, the sink's monitor recorded, and an ALSA configuration that sends
ALSA's default PCM there through pipewire-alsa's plugin library, named in it:
the installed package's, or the copy that tools/setup --tests unpacks where
pipewire-alsa is not installed. The machine's ALSA configuration, with or
without pipewire-alsa's default, plays no part."""

import bisect
import glob
import json
import os
import signal
import socket
import subprocess
import threading
import time

from processes import stop, wait_for

SINK = "quoravex-test-sink"
RATE = 48000

# The sink is the only output and drives the graph itself; nothing else of the
# machine's sound (cards, Bluetooth, cameras) is looked at.
PIPEWIRE_FRAGMENT = f"""
context.objects = [
  {{ factory = adapter
    args = {{
      factory.name = support.null-audio-sink
      node.name = "{SINK}"
      node.description = "Quoravex test sink"
      media.class = Audio/Sink
      audio.rate = {RATE}
      audio.channels = 1
      audio.position = [ MONO ]
      node.driver = true
      priority.session = 2000
      priority.driver = 2000
      object.linger = true
    }}
  }}
]
"""
# WirePlumber 0.4 (Debian 12) reads Lua fragments, 0.5 (Debian 13) profiles.
WIREPLUMBER_MAIN = """
alsa_monitor.enabled = false
v4l2_monitor.enabled = false
libcamera_monitor.enabled = false
"""
WIREPLUMBER_BLUETOOTH = "bluez_monitor.enabled = false\n"
WIREPLUMBER_PROFILE = """
wireplumber.profiles = {
  main = {
    hardware.audio = disabled
    hardware.bluetooth = disabled
    hardware.video-capture = disabled
  }
}
"""


def alsa_plugins():
    """The folder that holds pipewire-alsa's ALSA plugins, the PCM and the control."""
    installed = sorted(glob.glob("/usr/lib/*/alsa-lib/libasound_module_pcm_pipewire.so"))
    if installed:
        return os.path.dirname(installed[0])
    cache = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
    unpacked = os.path.join(cache, "quoravex", "pipewire-alsa")
    if os.path.exists(os.path.join(unpacked, "libasound_module_pcm_pipewire.so")):
        return unpacked
    raise RuntimeError(f"pipewire-alsa's ALSA plugin is neither installed nor in {unpacked}: "
                       "run tools/setup --tests")


def alsa_configuration(runtime, plugins):
    """ALSA's default PCM as pipewire-alsa's plugin in `plugins` to the server
    in `runtime`, written out in full so that the machine's ALSA configuration
    plays no part."""
    return (f'pcm_type.pipewire {{ lib "{os.path.join(plugins, "libasound_module_pcm_pipewire.so")}" }}\n'
            f'ctl_type.pipewire {{ lib "{os.path.join(plugins, "libasound_module_ctl_pipewire.so")}" }}\n'
            "pcm.!default {\n"
            "  type pipewire\n"
            f'  server "{os.path.join(runtime, "pipewire-0")}"\n'
            "  playback_node \"-1\"\n"
            "  capture_node \"-1\"\n"
            "}\n"
            "ctl.!default { type pipewire }\n")


class PipeWire:
    """pipewire + wireplumber in `root`; stop() ends them by their PIDs."""

    def __init__(self, root, timeout):
        self.root = root
        self.timeout = timeout
        self.runtime = os.path.join(root, "pw-runtime")
        config = os.path.join(root, "pw-config")
        os.mkdir(self.runtime, 0o700)
        for folder, name, text in (("pipewire/pipewire.conf.d", "null-sink.conf", PIPEWIRE_FRAGMENT),
                                   ("wireplumber/main.lua.d", "60-no-devices.lua", WIREPLUMBER_MAIN),
                                   ("wireplumber/bluetooth.lua.d", "60-no-bluetooth.lua", WIREPLUMBER_BLUETOOTH),
                                   ("wireplumber/wireplumber.conf.d", "60-no-devices.conf", WIREPLUMBER_PROFILE)):
            os.makedirs(os.path.join(config, folder), exist_ok=True)
            with open(os.path.join(config, folder, name), "w") as out:
                out.write(text)
        self.alsa_conf = os.path.join(root, "alsa-pipewire.conf")
        with open(self.alsa_conf, "w") as out:
            out.write(alsa_configuration(self.runtime, alsa_plugins()))
        self._log = open(os.path.join(root, "pipewire.log"), "ab")
        state = os.path.join(root, "pw-state")
        os.mkdir(state)
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": root,
            "XDG_RUNTIME_DIR": self.runtime,
            "XDG_CONFIG_HOME": config,
            "XDG_STATE_HOME": state,
            "PIPEWIRE_RUNTIME_DIR": self.runtime,
            "DISABLE_RTKIT": "1",
        }
        self._bus = self._server = self._session = None
        try:
            self._bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                                         env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                         stderr=self._log)
            address = self._bus.stdout.readline().decode().strip()
            if not address:
                raise RuntimeError("the session bus named no address")
            self.env["DBUS_SESSION_BUS_ADDRESS"] = address
            self.start()
        except BaseException:
            self.close()
            raise

    def start(self):
        """Starts the server and the session manager, and waits for the sink."""
        self._server = self._spawn("pipewire")
        # A killed server leaves its socket file behind, and wireplumber gives
        # up at once when nobody listens there: wait for a real listener.
        wait_for(lambda: self._server.poll() is None and self._accepts("pipewire-0"), self.timeout,
                 "PipeWire to listen on its socket")
        self._session = self._spawn("wireplumber")
        wait_for(lambda: self._session.poll() is None and self._sink_is_default(), self.timeout,
                 f"wireplumber to make {SINK} the default sink",
                 seen=lambda: f"wireplumber ended with {self._session.returncode}" if self._session.poll() is not None
                 else "another default")

    def _accepts(self, name):
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as probe:
            try:
                probe.connect(os.path.join(self.runtime, name))
                return True
            except OSError:
                return False

    def _spawn(self, program):
        return subprocess.Popen([program], env=self.env, stdin=subprocess.DEVNULL, stdout=self._log,
                                stderr=self._log)

    def _sink_is_default(self):
        out = subprocess.run(["pw-metadata", "0", "default.audio.sink"], env=self.env, capture_output=True,
                             text=True, timeout=10).stdout
        return SINK in out

    def _objects(self, kind):
        dump = subprocess.run(["pw-dump"], env=self.env, capture_output=True, text=True, timeout=10).stdout
        return [(o["id"], o.get("info", {}).get("props", {})) for o in json.loads(dump or "[]")
                if o.get("type") == f"PipeWire:Interface:{kind}"]

    def clients_of(self, pid):
        """The server's clients that process `pid` holds open."""
        return [id for id, props in self._objects("Client") if str(props.get("application.process.id")) == str(pid)]

    def linked_to_sink(self, pid):
        """Whether a stream of process `pid` is linked to the sink: what it
        writes from then on is played."""
        clients = set(map(str, self.clients_of(pid)))
        nodes = self._objects("Node")
        streams = {str(id) for id, props in nodes if str(props.get("client.id")) in clients}
        sinks = {str(id) for id, props in nodes if props.get("node.name") == SINK}
        return any(str(props.get("link.output.node")) in streams and str(props.get("link.input.node")) in sinks
                   for _, props in self._objects("Link"))

    def kill(self):
        """Ends the server and the session manager at once, as a crash would."""
        for process in (self._session, self._server):
            stop(process, signal_number=signal.SIGKILL)
        self._server = self._session = None

    def close(self):
        self.kill()
        stop(self._bus)
        if self._bus is not None:
            self._bus.stdout.close()
        self._bus = None
        self._log.close()

    def recorder(self):
        return Recorder(self)


class Recorder:
    """pw-record of the sink's monitor, read by a thread of its own as it
    comes (a full pipe would stall the recorder and lose samples): each read's
    CLOCK_MONOTONIC time and sample count place the recording on that clock."""

    def __init__(self, pipewire):
        self._process = subprocess.Popen(
            ["pw-record", "--target", SINK, "-P", "{ stream.capture.sink=true }", "--rate", str(RATE),
             "--channels", "1", "--format", "s16", "--latency", "256", "-"],
            env=pipewire.env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=pipewire._log)
        self._lock = threading.Lock()
        self._data = bytearray()
        # (samples so far, CLOCK_MONOTONIC) after each read: a sample came no
        # later than the read that brought it.
        self._reads = []
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def _read(self):
        fd = self._process.stdout.fileno()
        while True:
            part = os.read(fd, 65536)
            now = time.monotonic()
            if not part:
                return
            with self._lock:
                self._data += part
                self._reads.append((len(self._data) // 2, now))

    def wait_running(self, timeout):
        wait_for(lambda: len(self._data) >= RATE // 10, timeout, "pw-record to record")

    def samples(self):
        with self._lock:
            data = bytes(self._data[:len(self._data) // 2 * 2])
        return memoryview(data).cast("h")

    def time_of(self, index):
        """When sample `index` was played, on CLOCK_MONOTONIC: the earliest
        bound that the reads of the next 50 ms give, since a read may come a
        little late but never early. The stream may pause (a suspended sink),
        so only nearby reads count."""
        with self._lock:
            first = bisect.bisect_right(self._reads, (index, float("inf")))
            near = self._reads[first:first + 64]
        bounds = [t - (n - index) / RATE for n, t in near if n - index < RATE // 20]
        return min(bounds) if bounds else None

    def stop(self):
        stop(self._process, 5, signal.SIGINT)
        self._reader.join()
        if not self._process.stdout.closed:
            self._process.stdout.close()


def onsets(samples, tone, threshold=1000, gap=0.005):
    """Indexes where a tone of `tone` seconds begins: loud stretches apart by
    at least `gap` seconds of quiet, each split into as many tones as fit,
    since a tone queued right behind another follows it without a pause."""
    found = []
    quiet = int(gap * RATE)
    length = tone * RATE
    start = last = None
    for i, value in enumerate(samples):
        if value > threshold or value < -threshold:
            if last is not None and i - last > quiet:
                found += _split(start, last, length)
                start = None
            if start is None:
                start = i
            last = i
    if start is not None:
        found += _split(start, last, length)
    return found


def _split(start, last, length):
    count = max(1, round((last - start) / length))
    return [start + round(k * length) for k in range(count)]
