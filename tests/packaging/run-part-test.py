"""The [run] part of tools/debian-packages.txt against the Debian package:
what installing that part brings (the part's packages and, as installed on
this machine, all they depend on) holds every package of debian/control's
Build-Depends for a build without its tests (the nocheck profile), the
build-essential that they imply, and every one that the built .deb depends
on or recommends. And none of it changes the machine's
defaults for other programs or starts by itself: no ALSA configuration, no
desktop autostart entry, no user service, and system services, init scripts
and cron jobs only from packages that every Debian installed from its
installer already has.

Usage: run-part-test.py PACKAGE-LIST DEBIAN-CONTROL DEB
Exits 1 on the first kind of failure, with what is missing.
"""

import re
import subprocess
import sys

# Priorities of the packages that a Debian installed by its installer has
# already: the base system and its standard utilities (man-db's daily index
# timer, procps's sysctl at boot).
BASE_PRIORITIES = {"required", "important", "standard"}
# Packages of optional priority whose boot-time job is allowed all the same,
# each with what it does: every X11 desktop has them.
ALLOWED_JOBS = {
    "x11-common": "makes /tmp/.X11-unix and /tmp/.ICE-unix at boot",
}
# Files that change other programs' defaults or start something by itself.
CHANGES = [
    (re.compile(r"^/etc/alsa/conf\.d/.|^/usr/share/alsa/alsa\.conf\.d/.|^/etc/asound\.conf$"), "an ALSA configuration"),
    (re.compile(r"^/etc/xdg/autostart/."), "a desktop autostart entry"),
    (re.compile(r"^(/usr)?/lib/systemd/user/.|^/etc/systemd/user/."), "a user service"),
]
JOBS = re.compile(r"^(/usr)?/lib/systemd/system/.|^/etc/systemd/system/.|^/etc/init\.d/.|^/etc/cron\.[a-z]+/.")


def part(path, name):
    """The package names of the part `name` of the list, as tools/setup reads it."""
    names, current = [], None
    with open(path) as lines:
        for line in lines:
            line = re.sub(r"\s", "", line.split("#", 1)[0])
            if re.fullmatch(r"\[[a-z]+\]", line):
                current = line[1:-1]
            elif line and current == name:
                names.append(line)
    return names


def in_profiles(alternative, profiles):
    """Whether a dependency's build-profile restrictions (<!nocheck> ...) hold
    for a build with just these profiles; one without any always does."""
    formulas = re.findall(r"<(.*?)>", alternative)
    return not formulas or any(all((term[1:] not in profiles) if term.startswith("!") else (term in profiles)
                                   for term in formula.split()) for formula in formulas)


def groups(field, profiles=("nocheck",)):
    """A dependency field as its groups of alternatives, each a list of
    names: versions, architectures and :any dropped, and what the build
    profiles leave out (the tests' own, by default: the run part builds the
    package without them)."""
    found = []
    for group in field.split(","):
        names = []
        for alternative in group.split("|"):
            if not in_profiles(alternative, profiles):
                continue
            alternative = re.sub(r"\(.*?\)|\[.*?\]|<.*?>", "", alternative).strip()
            if alternative:
                names.append(alternative.split(":")[0])
        if names:
            found.append(names)
    return found


def control_field(path, name):
    """A field of the source stanza of debian/control, its lines joined."""
    value, inside = [], False
    with open(path) as lines:
        for line in lines:
            if line.strip() == "":
                if value or inside:
                    break
                continue
            if line.startswith("#"):
                continue
            if inside and line[0] in " \t":
                value.append(line.strip())
                continue
            inside = line.split(":", 1)[0] == name
            if inside:
                value.append(line.split(":", 1)[1].strip())
    return " ".join(value)


class Installed:
    """The packages installed here, from dpkg's database."""

    def __init__(self):
        out = subprocess.run(
            ["dpkg-query", "-W", "-f=${Package}\t${db:Status-Abbrev}\t${Priority}\t${Provides}\t${Pre-Depends}\t${Depends}\n"],
            capture_output=True, text=True, check=True).stdout
        self.depends, self.priority, self.providers = {}, {}, {}
        for line in out.splitlines():
            name, status, priority, provides, pre, depends = line.split("\t")
            if not status.startswith("ii"):
                continue
            self.depends.setdefault(name, []).extend(groups(pre) + groups(depends))
            self.priority[name] = priority
            for virtual in groups(provides):
                self.providers.setdefault(virtual[0], []).append(name)

    def satisfying(self, names):
        """The installed package that satisfies a group of alternatives, the
        first that does as apt takes them, or None."""
        for name in names:
            if name in self.depends:
                return name
            for provider in self.providers.get(name, []):
                return provider
        return None

    def closure(self, names):
        """`names` with everything they depend on, as installed here."""
        seen, todo = set(), list(names)
        while todo:
            name = todo.pop()
            if name in seen:
                continue
            seen.add(name)
            for group in self.depends.get(name, []):
                found = self.satisfying(group)
                if found is not None:
                    todo.append(found)
        return seen


def covered(group, packages, installed):
    return any(name in packages or any(p in packages for p in installed.providers.get(name, [])) for name in group)


def some(paths, at_most=4):
    return " ".join(paths[:at_most]) + (f" and {len(paths) - at_most} more" if len(paths) > at_most else "")


def files_of(package):
    out = subprocess.run(["dpkg-query", "-L", package], capture_output=True, text=True).stdout
    return out.splitlines()


def main(package_list, control, deb):
    run = part(package_list, "run")
    installed = Installed()
    absent = [name for name in run if name not in installed.depends]
    if absent:
        sys.exit(f"FAIL: the run part's {' '.join(absent)} not installed: run tools/setup")
    packages = installed.closure(run)

    deb_field = lambda name: subprocess.run(["dpkg-deb", "-f", deb, name], capture_output=True, text=True,
                                            check=True).stdout
    wanted = [("Build-Depends", groups(control_field(control, "Build-Depends"))),
              ("Build-Depends-Arch", groups(control_field(control, "Build-Depends-Arch"))),
              ("the implied build-essential", [["build-essential"]]),
              ("the .deb's Depends", groups(deb_field("Depends"))),
              ("the .deb's Pre-Depends", groups(deb_field("Pre-Depends"))),
              ("the .deb's Recommends", groups(deb_field("Recommends")))]
    missing = [f"{what}: {' | '.join(group)}" for what, found in wanted for group in found
               if not covered(group, packages, installed)]
    if missing:
        sys.exit("FAIL: the run part of tools/debian-packages.txt lacks\n  " + "\n  ".join(missing))
    counts = ", ".join(f"{len(found)} {what}" for what, found in wanted if found)
    print(f"the run part ({len(run)} names, {len(packages)} packages with what they depend on) covers {counts}")

    changing, jobs = [], []
    for package in sorted(packages):
        paths = files_of(package)
        for pattern, what in CHANGES:
            hits = [path for path in paths if pattern.search(path)]
            if hits:
                changing.append(f"{package} brings {what}: {some(hits)}")
        hits = [path for path in paths if JOBS.search(path)]
        if hits:
            if installed.priority.get(package) in BASE_PRIORITIES:
                print(f"  allowed: {package} ({installed.priority[package]}, on every installed Debian): {some(hits, 2)}")
            elif package in ALLOWED_JOBS:
                print(f"  allowed: {package} ({ALLOWED_JOBS[package]}): {some(hits, 2)}")
            else:
                jobs.append(f"{package} ({installed.priority.get(package)}) brings a service or job: {some(hits)}")
    if changing or jobs:
        sys.exit("FAIL: the run part changes the machine for other programs:\n  " + "\n  ".join(changing + jobs))
    print("the run part brings no ALSA configuration, autostart entry or user service, "
          "and system jobs only of packages every Debian has")


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
