#!/bin/busybox sh
# The guest's first process: the kernel neither mounts /dev nor runs udev
# here, and libevdev finds uinput's nodes through /sys.
/bin/busybox --install -s /bin
export PATH=/bin
mkdir -p /dev /proc /sys /tmp /run
mount -t devtmpfs dev /dev
mount -t proc proc /proc
mount -t sysfs sys /sys
insmod /lib/modules/evdev.ko || echo "Q5K FAIL boot: evdev.ko did not load"
insmod /lib/modules/uinput.ko || echo "Q5K FAIL boot: uinput.ko did not load"
echo "Q5K BOOTED"
if grep -q q5k.shell /proc/cmdline; then
    echo "A shell in the guest; the checker is /q5/bin/q5-kernelcheck. 'poweroff -f' ends it."
    setsid cttyhack sh
else
    /q5/bin/q5-kernelcheck
    echo "Q5K END status $?"
fi
poweroff -f
