#!/usr/bin/env bash
# Boots a Linux kernel in QEMU (software emulation) with a small initramfs of busybox and the
# statically linked romdump and dulp, runs romdump on the guest's /dev/mem and dulp on the
# tqb.bin it wrote, and brings the files back over the serial console as base64 between marker
# lines. Then the host checks:
#   - tqb.bin is the video ROM as the guest's memory holds it: byte-identical to QEMU's own
#     copy of 0xC0000.. (the monitor's pmemsave), as long as the ROM's header says;
#   - for a synthetic ROM (ROM = a block count), also byte-identical to the ROM file itself;
#   - dulp printed the checksum line of tqb.bin and left the file summing to 0, both on tqb.bin
#     and on a copy whose last byte was changed;
#   - romdump on an image made of the display's PCI ROM file (/sys/bus/pci/devices/*/rom) at
#     0xC0000 gives tqb.bin too.
#
# usage: romdump_guest.sh KERNEL WORKDIR ROMDUMP_STATIC DULP_STATIC HOST_DULP ROM
#   ROM: a block count 1..255 for a synthetic ROM with a bare RETF init, or "qemu" for QEMU's
#   own VGA BIOS.
# Exit status: 0 passed, 1 failed, 77 skipped (no kernel or busybox, outside CI).
# WORKDIR keeps everything afterwards: the ROMs (random but for their headers), the initramfs,
# the serial log, the saved memory and what came back.
set -uo pipefail

kernel=$1 work=$2 romdump=$3 dulp=$4 host_dulp=$5 rom=$6
# Paths may be relative to where the script starts; it works inside WORKDIR.
for path in kernel work romdump dulp host_dulp; do
  printf -v "$path" %s "$(realpath -m "${!path}")"
done
boot_limit_s=150 # one guest boot, from QEMU's start to the guest's last marker
marker=glyz-guest

fail() {
  echo "FAIL: $*"
  exit 1
}

missing() {
  if [ "${CI:-}" = true ]; then
    fail "$* (CI must have it: .ci/run fetches the kernel and installs the packages)"
  fi
  echo "SKIP: $*"
  exit 77
}

[ -s "$kernel" ] || missing "no guest kernel at $kernel (run .ci/fetch_guest_kernel.sh build/guest-kernel)"
busybox=$(command -v busybox) || missing "no busybox (Debian package busybox-static)"
if command -v file >/dev/null && ! file -L "$busybox" | grep -q 'statically linked'; then
  missing "$busybox is not statically linked (Debian package busybox-static)"
fi
for tool in qemu-system-x86_64 cpio base64 md5sum od; do
  command -v "$tool" >/dev/null || missing "no $tool"
done

rm -rf "$work"
mkdir -p "$work"/root/{bin,dev,proc,sys,tmp}
cd "$work" || fail "cannot enter $work"

# --- the initramfs ---
cp "$busybox" root/bin/busybox
cp "$romdump" root/bin/romdump
cp "$dulp" root/bin/dulp
for applet in sh mount base64 md5sum od tail wc dd cp printf sleep cat mkdir; do
  ln -s busybox "root/bin/$applet"
done
cat >root/init <<EOF
#!/bin/sh
export PATH=/bin
mount -t devtmpfs devtmpfs /dev
mount -t proc proc /proc
mount -t sysfs sysfs /sys
cd /tmp
send() {
  echo "$marker: begin \$1"
  base64 "\$1"
  echo "$marker: end \$1"
}
romdump >romdump.out
echo "$marker: romdump status \$?"
send romdump.out
send tqb.bin
dulp tqb.bin >dulp.out
echo "$marker: dulp status \$?"
send dulp.out
echo "$marker: md5 after dulp \$(md5sum <tqb.bin)"
# The same with the correction byte spoiled, so that dulp has to write it.
size=\$(wc -c <tqb.bin)
last=\$(tail -c 1 tqb.bin | od -An -tu1)
cp tqb.bin spoiled.bin
printf "\\\\\$(printf %03o \$(( (last + 1) % 256 )))" | dd of=spoiled.bin bs=1 seek=\$((size - 1)) conv=notrunc 2>/dev/null
dulp spoiled.bin >spoiled.out
echo "$marker: spoiled dulp status \$?"
send spoiled.out
echo "$marker: md5 spoiled after dulp \$(md5sum <spoiled.bin)"
# Each display's own PCI ROM file, placed at 0xC0000 of an image for romdump to read.
for device in /sys/bus/pci/devices/*; do
  case \$(cat \$device/class) in 0x03*) ;; *) continue ;; esac
  role=secondary
  [ "\$(cat \$device/boot_vga 2>/dev/null)" = 1 ] && role=primary
  mkdir \$role
  echo 1 >\$device/rom
  dd if=\$device/rom of=\$role/memory.img bs=64K seek=12 2>/dev/null
  echo 0 >\$device/rom
  (cd \$role && ROMDUMP_MEM=memory.img romdump)
  echo "$marker: \$role pci romdump status \$?"
  echo "$marker: md5 \$role pci \$(md5sum <\$role/tqb.bin)"
done
echo "$marker: done"
# The host saves the guest's memory through the monitor and then ends QEMU.
while :; do sleep 1000; done
EOF
chmod +x root/init
(cd root && find . | cpio -o -H newc --quiet) >initramfs.cpio || fail "cannot make the initramfs"

# --- the video ROMs ---
# make_rom BLOCKS FILE: 55 AA n, RETF at the init entry, the PCI data structure that SeaBIOS and
# Linux look for (QEMU's VGA is PCI 1234:1111, display class 03 00 00; one image), random bytes
# everywhere else, and the correction byte.
make_rom() {
  local n
  n=$(printf %02x "$1")
  head -c $(($1 * 512)) /dev/urandom >"$2"
  printf "\x55\xaa\\x$n\xcb" | dd of="$2" conv=notrunc status=none
  printf '\x20\x00\x00\x00' | dd of="$2" bs=1 seek=$((0x18)) conv=notrunc status=none
  printf "PCIR\x34\x12\x11\x11\x00\x00\x18\x00\x00\x00\x00\x03\\x$n\x00\x00\x00\x00\x80\x00\x00" |
    dd of="$2" bs=1 seek=$((0x20)) conv=notrunc status=none
  "$host_dulp" "$2" >/dev/null || fail "host dulp could not fix $2"
}
vga=VGA
if [ "$rom" != qemu ]; then
  make_rom "$rom" rom.bin
  vga="VGA,romfile=$work/rom.bin"
fi
# A second display (class 03 80 00, not VGA), which Linux reads from the card, not from a
# copy in memory.
make_rom 200 secondary.bin

# --- the boot ---
mkfifo monitor.in || fail "cannot make the monitor's pipe"
exec 3<>monitor.in
start=$(date +%s.%N)
qemu-system-x86_64 -machine pc,accel=tcg -nodefaults -m 256 -display none -no-reboot \
  -device "$vga" -device "secondary-vga,romfile=$work/secondary.bin" -kernel "$kernel" -initrd initramfs.cpio \
  -append "console=ttyS0 quiet loglevel=3 panic=-1 rdinit=/init" \
  -serial file:serial.log -monitor stdio <monitor.in >monitor.log 2>qemu.err &
qemu=$!
trap 'kill -9 $qemu 2>/dev/null' EXIT

touch serial.log
while ! grep -q "^$marker: done" serial.log; do
  kill -0 $qemu 2>/dev/null || fail "QEMU ended before the guest was done: $(tail -c 2000 serial.log) $(cat qemu.err)"
  if (($(date +%s) - ${start%.*} > boot_limit_s)); then
    fail "the guest was not done within $boot_limit_s s: $(tail -c 2000 serial.log)"
  fi
  sleep 0.2
done
end=$(date +%s.%N)
echo "pmemsave 0xc0000 0x20000 \"$work/memory.bin\"" >&3
echo quit >&3
for _ in $(seq 50); do
  kill -0 $qemu 2>/dev/null || break
  sleep 0.1
done
kill -0 $qemu 2>/dev/null && fail "QEMU did not quit"
trap - EXIT
echo "guest boot to its last marker: $(awk "BEGIN { printf \"%.1f\", $end - $start }") s"

# --- what came back ---
receive() {
  grep -q "^$marker: end $1" serial.log || fail "$1 did not come back"
  sed -n "/^$marker: begin $1\r\?\$/,/^$marker: end $1\r\?\$/p" serial.log | sed '1d;$d' | tr -d '\r' | base64 -d >"$2" ||
    fail "$1 did not come back whole"
}
line() {
  sed -n "s/^$marker: $1 \(.*\)\r\?\$/\1/p" serial.log | tr -d '\r' | sed 's/ *-$//'
}
sum8() {
  od -An -v -tu1 "$1" | awk '{ for (i = 1; i <= NF; i++) s += $i } END { print s % 256 }'
}
md5() {
  md5sum <"$1" | sed 's/ *-$//'
}
[ "$(line 'romdump status')" = 0 ] || fail "romdump ended with status $(line 'romdump status')"
receive tqb.bin tqb.bin
receive romdump.out romdump.out
receive dulp.out dulp.out
receive spoiled.out spoiled.out
[ -s memory.bin ] || fail "the monitor saved no memory.bin"
[ ! -s romdump.out ] || fail "romdump printed: $(cat romdump.out)"
blocks=$(od -An -j2 -N1 -tu1 memory.bin | tr -d ' ')
size=$(stat -c %s tqb.bin)
[ "$size" -eq $((blocks * 512)) ] || fail "tqb.bin has $size bytes, the ROM header at 0xC0000 says $blocks blocks"
cmp -n "$size" tqb.bin memory.bin || fail "tqb.bin differs from the guest's memory at 0xC0000"
if [ "$rom" != qemu ]; then
  cmp tqb.bin rom.bin || fail "tqb.bin differs from the ROM file"
fi
# The PCI ROM files: for the display that the BIOS started, Linux gives the copy at 0xC0000 that
# the BIOS ran; for the other, the ROM as the card holds it.
for role in primary secondary; do
  [ "$(line "$role pci romdump status")" = 0 ] || fail "romdump on the $role display's PCI ROM failed"
done
[ "$(line 'md5 primary pci')" = "$(md5 tqb.bin)" ] || fail "the primary display's PCI ROM file did not give tqb.bin"
[ "$(line 'md5 secondary pci')" = "$(md5 secondary.bin)" ] || fail "the secondary display's PCI ROM file did not give its ROM"

# dulp: the sum of all bytes but the last, and a file that sums to 0 afterwards.
head -c $((size - 1)) tqb.bin >fixed.bin
sum=$(sum8 fixed.bin)
printf "\\$(printf %03o $(((256 - sum) % 256)))" >>fixed.bin
[ "$(sum8 fixed.bin)" = 0 ] || fail "the host's own correction is wrong"
printf '\nChecksum = 0x%02Xh\n' "$sum" >dulp.expected
fixed=$(md5 fixed.bin)
for run in '' 'spoiled '; do
  [ "$(line "${run}dulp status")" = 0 ] || fail "${run}dulp ended with status $(line "${run}dulp status")"
  [ "$(line "md5 ${run}after dulp")" = "$fixed" ] || fail "${run}dulp left a file that is not tqb.bin corrected"
done
cmp dulp.out dulp.expected || fail "dulp printed $(od -c dulp.out), not $(od -c dulp.expected)"
cmp spoiled.out dulp.expected || fail "dulp on the spoiled copy printed $(od -c spoiled.out)"

echo "tqb.bin: $size bytes, as in memory$([ "$rom" != qemu ] && echo " and in the ROM file"); dulp sum 0x$(printf %02X "$sum")"
exit 0
