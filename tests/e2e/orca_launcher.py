"""Starts Orca's own module as the orca command does, but with its debug log
written line by line (the command writes it in large blocks, long after the
speech), and without the command's search for other Orca instances of the
user, which would find those of tests running beside this one.

Usage: orca_launcher.py DEBUG-LOG PREFERENCES-DIRECTORY
"""

import sys

from orca import debug

debug.debugLevel = debug.LEVEL_INFO
debug.eventDebugLevel = debug.LEVEL_OFF
debug.debugFile = open(sys.argv[1], "w", buffering=1, encoding="utf-8")

from orca import orca  # noqa: E402  (after the log is set up, as the command does)
from orca import speech  # noqa: E402

ECHO_MARK = "KEY ECHO"


def marking_echoes(speak_key):
    """Orca's echo of a pressed key, marked in the log: the utterance it logs
    next is that echo. Orca 43 and 48 log an echo in different forms, and
    neither form tells it from the rest."""

    def speak_marked(*args, **kwargs):
        debug.debugFile.write(ECHO_MARK + "\n")
        return speak_key(*args, **kwargs)

    return speak_marked


for name in ("speakKeyEvent", "speak_key_event"):  # Orca 43, Orca 48
    if hasattr(speech, name):
        setattr(speech, name, marking_echoes(getattr(speech, name)))

if hasattr(orca, "getSettingsManager"):  # Orca 43 (Debian 12)
    manager = orca.getSettingsManager()
    prefs_dir = manager.getPrefsDir
else:  # Orca 48 (Debian 13) has a module of its own for it, in snake case
    from orca import settings_manager  # noqa: E402
    manager = settings_manager.get_manager()
    prefs_dir = manager.get_prefs_dir
# No braille display (Orca would look for one at every presentation) and
# no sounds of its own.
manager.activate(sys.argv[2], {"enableBraille": False, "enableBrailleMonitor": False, "enableSound": False})
sys.path.insert(0, prefs_dir())
sys.exit(orca.main())
