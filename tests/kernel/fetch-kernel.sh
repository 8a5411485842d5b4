#!/usr/bin/env bash
# Puts Debian's stock kernel, uncompressed, and its evdev and uinput modules
# into CACHE (vmlinux, evdev.ko, uinput.ko). A cache that already holds them is
# left alone, so only a cold run downloads anything. The package is unpacked
# here, never installed.
set -euo pipefail

cache=$1
if [ -s "$cache/vmlinux" ] && [ -s "$cache/evdev.ko" ] && [ -s "$cache/uinput.ko" ]; then
    exit 0
fi
mkdir -p "$cache"
work=$(mktemp -d "$cache/fetch.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

# apt-get download needs the archive's lists; a machine that has never run
# apt-get update has none, so fetch them once and try again.
download() {
    apt-get download "$@" 2>/dev/null && return 0
    [ "$(id -u)" -eq 0 ] || { echo "apt-get download $* failed; run apt-get update as root" >&2; return 1; }
    apt-get update -qq && apt-get download "$@"
}

# The metapackage names the current kernel package; the cloud flavour has no
# uinput, so it is always the generic amd64 one.
download linux-image-amd64
image=$(dpkg-deb -f linux-image-amd64_*.deb Depends | tr ',|' '\n\n' | sed 's/[ (].*//;s/^ *//' |
    grep -m1 '^linux-image-[0-9].*-amd64$')
download "$image"

# Only three files of the package are needed; leave the rest packed.
dpkg-deb --fsys-tarfile "$image"_*.deb |
    tar -x --wildcards './boot/vmlinuz-*' './lib/modules/*/evdev.ko*' './lib/modules/*/uinput.ko*'

module() {
    local found
    found=$(find lib/modules -name "$1.ko*" | head -n1)
    [ -n "$found" ] || { echo "$image has no $1 module" >&2; return 1; }
    case $found in
        *.xz) xz -dc "$found" ;;
        *.zst) zstd -qdc "$found" ;;
        *.gz) gzip -dc "$found" ;;
        *) cat "$found" ;;
    esac >"$2"
}
module evdev evdev.ko
module uinput uinput.ko

# The bzImage carries the kernel as an xz stream after its own decompressor.
# Letting the guest decompress it costs seconds under emulation, and the bare
# ELF kernel boots directly through its PVH entry. Cut the stream out at the
# xz magic and decompress it here; what follows the stream is not ours.
vmlinuz=$(echo boot/vmlinuz-*)
offset=$(LC_ALL=C grep -obUaP '\xfd7zXZ\x00' "$vmlinuz" | head -n1 | cut -d: -f1)
[ -n "$offset" ] || { echo "$vmlinuz holds no xz stream" >&2; exit 1; }
# xz stops reading at the stream's end, so tail may die of SIGPIPE.
{ tail -c +"$((offset + 1))" "$vmlinuz" || true; } | xz -dc --single-stream >vmlinux
[ "$(head -c 4 vmlinux | od -An -tx1 | tr -d ' ')" = 7f454c46 ] || { echo "no ELF kernel in $vmlinuz" >&2; exit 1; }

echo "${image}" >kernel-package
mv evdev.ko uinput.ko kernel-package "$cache/"
mv vmlinux "$cache/vmlinux"
