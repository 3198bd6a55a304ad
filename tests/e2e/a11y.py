"""A private session bus with the accessibility bus beside it, as a desktop
session runs them, and what a screen reader reads there: the push buttons of
an application, with their names and places on the screen."""

import collections
import os
import re
import subprocess

import dbus

from processes import stop, wait_for

ACCESSIBLE = "org.a11y.atspi.Accessible"
COMPONENT = "org.a11y.atspi.Component"
SCREEN_COORDINATES = dbus.UInt32(0)
# Roles by their number in the AT-SPI protocol, which stays; their names do
# not ("push button" became "button" in at-spi2-core 2.50).
ROLE_FRAME = 23
ROLE_LABEL = 29
ROLE_MENU_BAR = 34
ROLE_POPUP_MENU = 41
ROLE_PUSH_BUTTON = 43
ROLE_SLIDER = 51
# AT-SPI's state numbers.
STATE_FOCUSED = 12
STATE_SHOWING = 25  # mapped and not hidden

# The menu bar as a screen reader finds it: the names of its highlighted
# items, how many menus are on the screen, and the names of the push buttons
# and menu bars (named "menu bar") that have the keyboard focus.
MenuBar = collections.namedtuple("MenuBar", "highlighted open_menus focus")


def has_state(states, number):
    return bool(states[number // 32] & (1 << (number % 32)))


class AccessibilityBus:
    def __init__(self, root, display_env, timeout):
        home = os.path.join(root, "bus-home")
        runtime = os.path.join(root, "bus-runtime")
        os.mkdir(home)
        os.mkdir(runtime, 0o700)
        env = dict(display_env, HOME=home, XDG_RUNTIME_DIR=runtime)
        self._log = open(os.path.join(root, "bus.log"), "wb")
        # One process group for the buses and whatever they start (the
        # registry daemon), so that all of it ends together.
        self._session = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--print-address=1"], env=env, process_group=0,
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=self._log)
        try:
            self.address = self._session.stdout.readline().decode().strip()
            if not self.address:
                raise RuntimeError("the session bus named no address")
            env["DBUS_SESSION_BUS_ADDRESS"] = self.address
            self._launcher = subprocess.Popen(
                ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], env=env,
                process_group=self._session.pid, stdin=subprocess.DEVNULL, stdout=self._log, stderr=self._log)
            session = dbus.bus.BusConnection(self.address)

            def accessibility_address():
                try:
                    return str(session.get_object("org.a11y.Bus", "/org/a11y/bus").GetAddress(
                        dbus_interface="org.a11y.Bus"))
                except dbus.DBusException:
                    return None

            self._bus_address = wait_for(accessibility_address, timeout, "the accessibility bus")
            self._bus = dbus.bus.BusConnection(self._bus_address)
            self._log_dir = root
        except BaseException:
            self.close()
            raise

    def close(self):
        stop(self._session, group=True)  # the launcher and the registry with it
        launcher = getattr(self, "_launcher", None)
        if launcher is not None:
            launcher.wait()
        self._session.stdout.close()
        self._log.close()

    def listen(self, *events):
        """Registers for the events ("object:text-changed") as a screen reader
        does, so that applications send them, and records what they send.
        The registration lasts while this bus object does."""
        registry = self._bus.get_object("org.a11y.atspi.Registry", "/org/a11y/atspi/registry")
        arguments = len(re.findall(r'<arg[^>]*direction="in"', re.search(
            r'<method name="RegisterEvent">.*?</method>',
            str(registry.Introspect(dbus_interface="org.freedesktop.DBus.Introspectable")), re.S).group(0)))
        for event in events:
            # The event, then (where the registry takes them) properties and the application's name.
            registry.RegisterEvent(event, *[dbus.Array([], signature="s"), ""][:arguments - 1],
                                   dbus_interface="org.a11y.atspi.Registry")
        return EventLog(self._bus_address, self._log_dir)

    def applications(self):
        """(bus name, path) of each application that the registry knows."""
        try:
            root = self._bus.get_object("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root")
            return [tuple(child) for child in root.GetChildren(dbus_interface=ACCESSIBLE)]
        except dbus.DBusException:
            return []

    def application_named(self, name):
        """The application of that name, or None."""
        for application in self.applications():
            try:
                node = self._bus.get_object(*application)
                if str(node.Get(ACCESSIBLE, "Name", dbus_interface=dbus.PROPERTIES_IFACE)) == name:
                    return application
            except dbus.DBusException:
                continue
        return None

    def windows(self, application):
        """The application's top-level objects, shown or hidden: (role, name), the role a ROLE_ number."""
        found = []
        node = self._bus.get_object(*application)
        for child in node.GetChildren(dbus_interface=ACCESSIBLE):
            window = self._bus.get_object(*child)
            found.append((int(window.GetRole(dbus_interface=ACCESSIBLE)),
                          str(window.Get(ACCESSIBLE, "Name", dbus_interface=dbus.PROPERTIES_IFACE))))
        return found

    def push_buttons(self, application):
        """Every push button under the application: (name, (x, y, width, height)) on the screen."""
        return self.controls(application, ROLE_PUSH_BUTTON)

    def showing(self, application, role):
        """The names of the objects of that role (a ROLE_ number) under the application that are on the screen."""
        found = []
        pending = [application]
        while pending:
            node = self._bus.get_object(*pending.pop(0))
            try:
                if int(node.GetRole(dbus_interface=ACCESSIBLE)) == role:
                    states = node.GetState(dbus_interface=ACCESSIBLE)
                    if has_state(states, STATE_SHOWING):
                        found.append(self._name(node))
                pending += [tuple(child) for child in node.GetChildren(dbus_interface=ACCESSIBLE)]
            except dbus.DBusException:  # gone while it was read
                continue
        return found

    def focused(self, application, role):
        """Whether an object of that role (a ROLE_ number) under the application has the keyboard focus."""
        pending = [application]
        while pending:
            node = self._bus.get_object(*pending.pop(0))
            try:
                if int(node.GetRole(dbus_interface=ACCESSIBLE)) == role and has_state(
                        node.GetState(dbus_interface=ACCESSIBLE), STATE_FOCUSED):
                    return True
                pending += [tuple(child) for child in node.GetChildren(dbus_interface=ACCESSIBLE)]
            except dbus.DBusException:  # gone while it was read
                continue
        return False

    def menu_bar(self, application):
        """The menu bar of the application's windows (a MenuBar). Qt marks the
        highlighted item of a bar, as of a menu, with the state `focused`,
        whether or not the bar itself has the keyboard focus; `selected` it
        never sets. An open menu is a popup menu that is showing."""
        highlighted, focus, open_menus = [], [], 0
        pending = [application]
        while pending:
            node = self._bus.get_object(*pending.pop(0))
            try:
                role = int(node.GetRole(dbus_interface=ACCESSIBLE))
                states = node.GetState(dbus_interface=ACCESSIBLE)
                leaf = role in (ROLE_PUSH_BUTTON, ROLE_LABEL)  # the most of them, and none has children
                children = [] if leaf else [tuple(child) for child in node.GetChildren(dbus_interface=ACCESSIBLE)]
                if role == ROLE_POPUP_MENU and has_state(states, STATE_SHOWING):
                    open_menus += 1
                if role in (ROLE_PUSH_BUTTON, ROLE_MENU_BAR) and has_state(states, STATE_FOCUSED):
                    focus.append("menu bar" if role == ROLE_MENU_BAR else self._name(node))
                if role == ROLE_MENU_BAR:
                    for child in children:
                        item = self._bus.get_object(*child)
                        if has_state(item.GetState(dbus_interface=ACCESSIBLE), STATE_FOCUSED):
                            highlighted.append(self._name(item))
                pending += children
            except dbus.DBusException:  # gone while it was read
                continue
        return MenuBar(tuple(highlighted), open_menus, tuple(focus))

    @staticmethod
    def _name(node):
        return str(node.Get(ACCESSIBLE, "Name", dbus_interface=dbus.PROPERTIES_IFACE))

    def controls(self, application, role):
        """Every object of that role (a ROLE_ number) under the application:
        (name, (x, y, width, height)) on the screen."""
        found = []
        pending = [application]
        while pending:
            node = self._bus.get_object(*pending.pop(0))
            if int(node.GetRole(dbus_interface=ACCESSIBLE)) == role:
                name = node.Get(ACCESSIBLE, "Name", dbus_interface=dbus.PROPERTIES_IFACE)
                extents = node.GetExtents(SCREEN_COORDINATES, dbus_interface=COMPONENT)
                found.append((str(name), tuple(int(v) for v in extents)))
            pending += [tuple(child) for child in node.GetChildren(dbus_interface=ACCESSIBLE)]
        return found


class EventLog:
    """The object events sent on the accessibility bus, as dbus-monitor
    prints them into a file."""

    SIGNAL = re.compile(r'^signal .*? path=([^;]+); interface=org\.a11y\.atspi\.Event\.Object; member=(\w+)\n'
                        r'\s+string "(.*)"\n\s+int32 (-?\d+)\n\s+int32 (-?\d+)\n\s+variant\s+(?:string "(.*)")?', re.M)

    def __init__(self, address, folder):
        self._path = os.path.join(folder, f"events-{len(os.listdir(folder))}.log")
        with open(self._path, "wb") as out:
            self._monitor = subprocess.Popen(
                ["dbus-monitor", "--address", address, "type='signal',interface='org.a11y.atspi.Event.Object'"],
                stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT)

    def close(self):
        stop(self._monitor)

    def events(self):
        """(path, member, detail, detail1, detail2, text) of each event so far."""
        with open(self._path, encoding="utf-8", errors="replace") as log:
            return [(path, member, detail, int(one), int(two), text or "")
                    for path, member, detail, one, two, text in self.SIGNAL.findall(log.read())]
