"""Starts Orca's own module as the orca command does, but with its debug log
written line by line (the command writes it in large blocks, long after the
speech), and without the command's search for other Orca instances of the
user, which would find those of tests running beside this one.

Usage: orca_launcher.py DEBUG-LOG PREFERENCES-DIRECTORY
"""

import importlib
import sys

from orca import debug, orca_platform

debug.debugLevel = debug.LEVEL_INFO
debug.eventDebugLevel = debug.LEVEL_OFF
debug.debugFile = open(sys.argv[1], "w", buffering=1, encoding="utf-8")

# Orca 51's modules import one another in a circle that only the command's
# order of imports enters at the right place: they are imported in that order.
if int(orca_platform.version.split(".")[0]) >= 49:
    for module in ("debugging_tools_manager", "extension_loader", "gsettings_registry", "messages",
                   "screen_reader_manager", "speech_manager"):
        importlib.import_module("orca." + module)
from orca import orca  # noqa: E402  (after the log is set up, as the command does)

ECHO_MARK = "KEY ECHO"


def marking_echoes(speak_key):
    """Orca's echo of a pressed key, marked in the log: the utterance it logs
    next is that echo. Orca 43, 48 and 51 log an echo in different forms, and
    none of them tells it from the rest."""

    def speak_marked(*args, **kwargs):
        debug.debugFile.write(ECHO_MARK + "\n")
        return speak_key(*args, **kwargs)

    return speak_marked


try:  # Orca 43 (Debian 12) and 48 (Debian 13): a module of speech functions
    from orca import speech  # noqa: E402
    for name in ("speakKeyEvent", "speak_key_event"):  # Orca 43, Orca 48
        if hasattr(speech, name):
            setattr(speech, name, marking_echoes(getattr(speech, name)))
except ImportError:  # Orca 51 (Debian testing): its presentation manager echoes the keys
    from orca import presentation_manager  # noqa: E402
    presenter = presentation_manager.PresentationManager
    presenter.present_key_event = marking_echoes(presenter.present_key_event)

# No braille display (Orca would look for one at every presentation) and
# no sounds of its own.
if hasattr(orca, "getSettingsManager"):  # Orca 43 (Debian 12)
    manager = orca.getSettingsManager()
    manager.activate(sys.argv[2], {"enableBraille": False, "enableBrailleMonitor": False, "enableSound": False})
    sys.path.insert(0, manager.getPrefsDir())
else:
    try:  # Orca 48 (Debian 13) has a module of its own for it, in snake case
        from orca import settings_manager  # noqa: E402
    except ImportError:  # Orca 51 keeps its settings in GSettings (here in memory)
        from orca import gsettings_registry  # noqa: E402
        registry = gsettings_registry.get_registry()
        registry.set_runtime_value("braille", "enabled", False)
        registry.set_runtime_value("sound", "enabled", False)
    else:
        manager = settings_manager.get_manager()
        manager.activate(sys.argv[2],
                         {"enableBraille": False, "enableBrailleMonitor": False, "enableSound": False})
        sys.path.insert(0, manager.get_prefs_dir())
sys.exit(orca.main())
