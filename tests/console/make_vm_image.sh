#!/usr/bin/env bash
# make_vm_image.sh OUT PROGRAM: the kernel (OUT/vmlinuz) and the initramfs (OUT/initramfs.gz)
# the console tests boot in qemu. The kernel is Debian's linux-image-amd64 (or -arm64 with
# ARCH=arm64): the installed one where there is one, else its package fetched with
# apt-get download and unpacked into OUT/kernel/. The initramfs holds busybox, the display
# and input modules, PROGRAM with its libraries and the keymaps' data, and vm_init.sh as
# its /init.
set -euo pipefail
out=$1
program=$2
here=$(cd "$(dirname "$0")" && pwd)
arch=${ARCH:-amd64}
mkdir -p "$out"
out=$(cd "$out" && pwd)

# The kernel and its modules: the installed package's, else the downloaded one's.
kernel_root=/
release=''
if dpkg-query -W -f='${Status}' "linux-image-$arch" 2>/dev/null | grep -q 'ok installed'; then
  release=$(dpkg-query -W -f='${Depends}' "linux-image-$arch" | sed -n 's/^linux-image-\([^ ,]*\).*/\1/p')
  [ -e "/boot/vmlinuz-$release" ] || release=''
fi
if [ -z "$release" ]; then
  kernel_root=$out/kernel
  if ! ls "$kernel_root"/boot/vmlinuz-* >/dev/null 2>&1; then
    image=$(apt-cache depends "linux-image-$arch:$arch" | sed -n 's/^ *Depends: \(linux-image-[^ :]*\).*$/\1/p' | head -n 1)
    [ -n "$image" ] || { echo "make_vm_image: no linux-image-$arch known to apt" >&2; exit 1; }
    rm -rf "$out/download" && mkdir -p "$out/download"
    (cd "$out/download" && apt-get -o APT::Sandbox::User=root download -q "$image:$arch")
    dpkg-deb -x "$out"/download/*.deb "$kernel_root"
    rm -rf "$out/download"
  fi
  # Debian 13's kernel package puts its modules under usr/lib/modules; the tree gets the
  # /lib of a merged /usr, where depmod and modprobe look for them.
  [ -e "$kernel_root/lib" ] || [ ! -d "$kernel_root/usr/lib/modules" ] || ln -s usr/lib "$kernel_root/lib"
  release=$(basename "$(ls -d "$kernel_root"/lib/modules/* | head -n 1)")
fi
cp "$kernel_root/boot/vmlinuz-$release" "$out/vmlinuz"

root=$out/root
rm -rf "$root"
mkdir -p "$root"/{bin,dev,proc,sys,tmp,etc/default,modules,usr/share/X11}
# busybox of the VM's architecture: this machine's, or busybox-static's for the other.
if [ "$arch" = "$(dpkg --print-architecture)" ]; then
  cp /bin/busybox "$root/bin/busybox"
else
  rm -rf "$out/busybox" && mkdir -p "$out/busybox"
  (cd "$out/busybox" && apt-get -o APT::Sandbox::User=root download -q "busybox-static:$arch" >/dev/null && dpkg-deb -x ./*.deb .)
  # bin/ on Debian 12, usr/bin/ on 13, whose packages install into a merged /usr.
  cp "$(find "$out/busybox" -path "*/bin/busybox" -type f | head -n 1)" "$root/bin/busybox"
  rm -rf "$out/busybox"
fi
cp "$here/vm_init.sh" "$root/init"
chmod +x "$root/init"

# The modules and what they need, in the order they load; decompressed, so that insmod
# needs no decompressor.
modules=(bochs virtio-gpu evdev virtio_pci virtio_input)
[ "$arch" = amd64 ] || modules=(virtio-gpu evdev virtio_pci virtio_mmio virtio_input)
modprobe_root=()
if [ "$kernel_root" != / ]; then
  depmod -b "$kernel_root" "$release"
  modprobe_root=(-d "$kernel_root")
fi
: >"$root/modules/order"
modprobe -a "${modprobe_root[@]}" -S "$release" --show-depends "${modules[@]}" 2>/dev/null |
  awk '$1 == "insmod" {print $2}' | awk '!seen[$0]++' | while read -r module; do
    name=$(basename "$module")
    case $name in
      *.xz) xz -dc "$module" >"$root/modules/${name%.xz}"; name=${name%.xz} ;;
      *.zst) zstd -qdc "$module" >"$root/modules/${name%.zst}"; name=${name%.zst} ;;
      *) cp "$module" "$root/modules/$name" ;;
    esac
    echo "$name" >>"$root/modules/order"
  done

# The program and every library it loads, at their own paths.
install -D -m 755 "$program" "$root/usr/bin/colour_pattern"
# A program of the other architecture is listed by its own loader, under qemu-user.
list_libraries() {
  if [ "$arch" = "$(dpkg --print-architecture)" ]; then
    ldd "$program"
  else
    qemu-aarch64 /lib/ld-linux-aarch64.so.1 --list "$program"
  fi
}
list_libraries | awk '/=> \// {print $3} /^\t\// {print $1}' | while read -r lib; do
  install -D -m 644 "$lib" "$root$lib"
done
for loader in /lib64/ld-linux-x86-64.so.2 /lib/ld-linux-aarch64.so.1; do
  [ -e "$loader" ] && install -D -m 755 "$(readlink -f "$loader")" "$root$loader"
done
cp -r /usr/share/X11/xkb "$root/usr/share/X11/xkb"

(cd "$root" && find . | cpio -o -H newc --quiet) | gzip -1 >"$out/initramfs.gz"
rm -rf "$root"
echo "$out/vmlinuz $out/initramfs.gz (kernel $release)"
