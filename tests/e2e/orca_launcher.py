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

manager = orca.getSettingsManager()
# No braille display (Orca would look for one at every presentation) and
# no sounds of its own.
manager.activate(sys.argv[2], {"enableBraille": False, "enableBrailleMonitor": False, "enableSound": False})
sys.path.insert(0, manager.getPrefsDir())
sys.exit(orca.main())
