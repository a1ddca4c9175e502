#!/bin/busybox sh
# The console tests' VM: loads the display and input modules, sets the console's keyboard
# layout from the kernel command line (keymap=de), starts colour_pattern on tty1 as a user
# at the console would, and speaks with the test on the serial line: lines it writes start
# with "vm: ", lines it reads are commands.
/bin/busybox --install -s /bin
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
# The serial line the kernel's console= names: ttyS0 on a PC, ttyAMA0 on ARM's virt board.
serial=$(sed -n 's/.*console=\(tty[A-Za-z]*[0-9]*\).*/\1/p' /proc/cmdline)
exec 3<>"/dev/${serial:-ttyS0}"
stty -echo <&3
say() { echo "vm: $*" >&3; }

while read -r module; do insmod "/modules/$module" 2>/dev/null; done </modules/order
keymap=$(sed -n 's/.*keymap=\([a-z]*\).*/\1/p' /proc/cmdline)
[ -z "$keymap" ] || echo "XKBLAYOUT=\"$keymap\"" >/etc/default/keyboard

# The display and a keyboard, as udev would have them ready.
tries=0
until [ -e /dev/dri/card0 ] && ls /dev/input/event* >/dev/null 2>&1 || [ $tries -ge 100 ]; do
  tries=$((tries + 1))
  sleep 0.05
done
say "mode $(cat /sys/class/drm/card0-*/modes 2>/dev/null | head -n 1)"

# The console the program starts on: tty1, the one shown, or with tty=N another one, as
# openvt starts a program without switching to it.
tty=/dev/tty$(sed -n 's/.*tty=\([0-9]*\).*/\1/p' /proc/cmdline)
[ "$tty" != /dev/tty ] || tty=/dev/tty1
# There, what is typed on tty1 while it is shown is said on the serial line.
if [ "$tty" != /dev/tty1 ]; then
  (while read -r line </dev/tty1; do say "tty1 $line"; done) &
fi

# With "user" on the command line, the program runs as an ordinary user logged in at
# its console, as login leaves one: the console its own and its controlling terminal, the display and
# the keyboards open to the groups video and input, as on a system without logind.
run() { "$@"; }
if grep -qw user /proc/cmdline; then
  printf 'root:x:0:0::/:/bin/sh\nplayer:x:1000:1000::/tmp:/bin/sh\n' >/etc/passwd
  printf 'root:x:0:\nvideo:x:44:player\ninput:x:105:player\nplayer:x:1000:\n' >/etc/group
  chown 0:44 /dev/dri/card*
  chmod 660 /dev/dri/card*
  chown 0:105 /dev/input/event*
  chmod 660 /dev/input/event*
  chown 1000:1000 "$tty"
  chmod 620 "$tty"
  # The user's shell leads the session and runs the program, as a login shell does.
  run() { setsid -c su -s /bin/sh player -c '"$0" "$@"; exit $?' "$@"; }
fi

# The program on its console, its stderr on the serial line; its exit status said when it
# ends, then text written on its console, which shows only where it is back in text mode.
# Run once at boot, and again on "again" once a run has ended.
pid=0
start_program() {
  rm -f /tmp/pid
  (
    run /usr/bin/colour_pattern <>"$tty" >&0 2>&3 &
    echo $! >/tmp/pid
    wait $!
    status=$?
    say "exit $status"
    printf '\033[2J\033[12;10H%s\n' "the console is back" >"$tty"
    say "text written"
  ) &
  # The program's own process: su and setsid may stand between it and the job, and the
  # process it forks to give the console back after it comes later; a run before this
  # one had a smaller number.
  until [ -s /tmp/pid ]; do sleep 0.05; done
  last=$pid
  pid=''
  tries=0
  until [ -n "$pid" ] || [ $tries -ge 100 ]; do
    pid=$(pidof colour_pattern | tr ' ' '\n' | awk -v last="$last" '$1 > last' | sort -n | head -n 1)
    tries=$((tries + 1))
    [ -n "$pid" ] || sleep 0.05
  done
  [ -n "$pid" ] || pid=$(cat /tmp/pid)
  say "started $pid"
}
start_program

# Commands: "cpu" (the program's user and system clock ticks, then the uptime),
# "chvt N" (the console switched from elsewhere), "term" (SIGTERM), "kill" (SIGKILL),
# "uid" (the program's real user id), "unbind" (the display's driver lets go of it, as
# when it is unplugged), "again" (the program started anew, once a run has ended), "off".
while read -r command arg <&3; do
  case $command in
    cpu) say "cpu $(cut -d ' ' -f 14,15 /proc/$pid/stat) $(cut -d ' ' -f 1 /proc/uptime)" ;;
    chvt) chvt "$arg"; say "switched $arg" ;;
    term) kill -TERM "$pid"; say "termed" ;;
    kill) kill -KILL "$pid"; say "killed" ;;
    uid) say "uid $(sed -n 's/^Uid:[[:space:]]*\([0-9]*\).*/\1/p' /proc/$pid/status)" ;;
    unbind)
      device=$(readlink -f /sys/class/drm/card0/device)
      basename "$device" >"$device/driver/unbind"
      say "unbound"
      ;;
    again) start_program ;;
    off) poweroff -f ;;
  esac
done
