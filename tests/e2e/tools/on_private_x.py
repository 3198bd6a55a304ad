"""Runs a test program on a private X server: Xvfb on a display of its own,
stopped by its PID when the program has ended. Exits with the program's status.

Usage: on_private_x.py PROGRAM [ARGUMENTS]
"""

import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from xsession import XServer  # noqa: E402


def main():
    if len(sys.argv) < 2:
        raise SystemExit(__doc__)
    with tempfile.TemporaryDirectory(prefix="quoravex-x-") as folder:
        server = XServer(os.path.join(folder, "xvfb.log"))
        try:
            environment = dict(os.environ, DISPLAY=server.name)
            environment.pop("WAYLAND_DISPLAY", None)
            return subprocess.run(sys.argv[1:], env=environment).returncode
        finally:
            server.close()


if __name__ == "__main__":
    sys.exit(main())
