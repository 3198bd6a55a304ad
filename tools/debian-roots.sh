# shellcheck shell=bash
# Fresh Debian roots for the project's commands (sourced by them): a minbase
# root of a release from the package registry, made with debootstrap, and
# what a command installs into it. A root with its installation done is kept
# in QUORAVEX_ROOT_CACHE (/var/cache/quoravex-roots) under a name and a key
# of what decides its content, so that the next run copies it instead.
#
# Every root is private: it is used in a mount namespace of its own, with
# /dev (and /dev/shm, /dev/pts under it), /proc and /sys mounted inside, all
# of which end with the namespace. The roots live in one work folder that is
# removed at exit, and only once nothing is mounted under it.
#
# No binfmt_misc handler is ever registered from a root: the packages that
# register one (qemu-user-binfmt, binfmt-support) cannot be installed there,
# and /proc/sys/fs/binfmt_misc is covered by an empty read-only folder. A
# program of another architecture runs under qemu-user, called by name.

roots_cache_dir=${QUORAVEX_ROOT_CACHE:-/var/cache/quoravex-roots}
roots_use_cache=1
roots_work=

# roots_begin PREFIX: the work folder, /var/tmp/PREFIX.XXXXXX, removed at exit.
roots_begin() {
  roots_work=$(mktemp -d "/var/tmp/$1.XXXXXX")
  trap roots_end EXIT
  trap 'exit 130' INT TERM
}

# Nothing is mounted under the roots outside their namespaces; it is checked
# all the same, and a folder with a mount still in place is left where it is.
roots_end() {
  [ -n "$roots_work" ] || return 0
  if findmnt -rn -o TARGET | grep -q "^$roots_work/"; then
    echo "$0: $roots_work still has mounts; not removed" >&2
    return
  fi
  rm -rf --one-file-system -- "$roots_work"
}

roots_suite() {
  case $1 in
    12) echo bookworm ;;
    13) echo trixie ;;
    testing) echo testing ;;
    *) echo "$0: no Debian release $1" >&2; return 1 ;;
  esac
}

# in_root ROOT COMMAND...: runs the command in the root, in a mount namespace
# of its own, with a clean environment; NAME=VALUE words after the root are
# added to it.
in_root() {
  unshare --mount --propagation private -- /bin/bash -euc '
    root=$1; shift
    mount --rbind /dev "$root/dev"
    mount --make-rslave "$root/dev"
    mount -t proc proc "$root/proc"
    if [ -d "$root/proc/sys/fs/binfmt_misc" ]; then
      mount -t tmpfs -o ro,size=4k,mode=555 binfmt-guard "$root/proc/sys/fs/binfmt_misc"
    fi
    mount -t sysfs sysfs "$root/sys"
    set +e
    chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
      HOME=/root LANG=C.UTF-8 TERM="${TERM:-dumb}" CI="${CI:-}" "$@"
    status=$?
    umount -R "$root/sys" "$root/proc" "$root/dev"
    exit $status' in_root "$@"
}

# root_key FILE...: the cache key of what the files say, 16 hex digits.
root_key() {
  cat -- "$@" | sha256sum | cut -c1-16
}

# root_make ROOT RELEASE NAME KEY PREPARE: makes ROOT a copy of the cached
# root NAME-KEY, or a fresh minbase root of RELEASE on which `PREPARE ROOT`
# installs what it needs, then cached as NAME-KEY in place of any older
# NAME-KEY. Without the cache (roots_use_cache=0) the root is always fresh.
# What PREPARE prints goes to ROOT.prepare.log, shown when it fails.
root_make() {
  local root=$1 release=$2 name=$3 key=$4 prepare=$5
  local cached=$roots_cache_dir/$name-$key
  if [ "$roots_use_cache" = 1 ] && [ -d "$cached" ]; then
    cp -a "$cached" "$root"
    return
  fi
  local suite
  suite=$(roots_suite "$release")
  # The script of sid, which every Debian release since 7 shares, makes
  # testing too: Debian 12's debootstrap has none under testing's names.
  debootstrap --variant=minbase "$suite" "$root" http://deb.debian.org/debian \
    /usr/share/debootstrap/scripts/sid >"$root.debootstrap.log" 2>&1 ||
    { tail -n 30 "$root.debootstrap.log" >&2; return 1; }
  # The registry's copy of testing can be older than its Release file's
  # Valid-Until; apt in that root alone takes it all the same.
  if [ "$release" = testing ]; then
    echo 'Acquire::Check-Valid-Until "false";' >"$root/etc/apt/apt.conf.d/99quoravex-valid-until"
  fi
  # No service starts from a package's installation inside the root.
  printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
  chmod 755 "$root/usr/sbin/policy-rc.d"
  printf 'Package: qemu-user-binfmt binfmt-support qemu-user-static\nPin: release *\nPin-Priority: -1\n' \
    >"$root/etc/apt/preferences.d/quoravex-no-binfmt"
  "$prepare" "$root" >"$root.prepare.log" 2>&1 || { tail -n 40 "$root.prepare.log" >&2; return 1; }
  rm -rf "$root/var/cache/apt/archives/"*.deb
  if [ "$roots_use_cache" = 1 ]; then
    mkdir -p "$roots_cache_dir"
    # Only this name's roots: NAME-KEY with a key of 16 digits.
    rm -rf --one-file-system -- "$roots_cache_dir/$name-"????????????????
    # A run beside this one may have cached it meanwhile: its copy stays.
    cp -a "$root" "$cached.part.$$" &&
      { mv -T "$cached.part.$$" "$cached" 2>/dev/null || rm -rf --one-file-system -- "$cached.part.$$"; }
  fi
}

# apt_in_root ROOT ARGUMENTS...: apt-get in the root, without questions or recommends.
apt_in_root() {
  local root=$1; shift
  in_root "$root" /usr/bin/env DEBIAN_FRONTEND=noninteractive \
    apt-get -q -y -o DPkg::Lock::Timeout=600 --no-install-recommends "$@"
}

# Copies the sources into a folder, without build trees, packages or git.
copy_sources() {
  local source=$1 into=$2
  mkdir -p "$into"
  tar -C "$source" --exclude=./build --exclude=./.git --exclude=./packages --exclude='./obj-*' \
    --exclude=./debian/.debhelper --exclude=./debian/quoravex --exclude=./debian/tmp -cf - . |
    tar -C "$into" -xf -
}
