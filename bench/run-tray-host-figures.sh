#!/usr/bin/env bash
# The tray application's cost on the two kinds of tray, against the demo stand-in:
#
#   idle:  CPU time (its own, and with the tool processes it runs) as a share of one core over
#          IDLE_SECONDS, and resident memory, on the XEmbed tray (Xvfb with trayer) and on the
#          StatusNotifierItem host of the tray lab (headless sway with waybar's tray), next to
#          the lab's minimal Qt tray program (QSystemTrayIcon with a context menu) on the same
#          host;
#   click: on the lab's host, the time from a right click on the icon to its native menu on
#          screen, for Keelbar and for the minimal program, over CLICKS clicks each.
#
# The click's time is found by taking screenshots of a patch below the icon until the menu's
# light background covers it; the printed poll period bounds the error of each figure.
#
# Usage (as root): run-tray-host-figures.sh BUILD_FOLDER LAB_SCRIPT [IDLE_SECONDS [CLICKS]]
# (60 s and 10 clicks by default). Exits 77 where a display or the lab cannot be made.
set -u
build=$(cd "${1:?usage: run-tray-host-figures.sh BUILD_FOLDER LAB_SCRIPT [IDLE_SECONDS [CLICKS]]}" && pwd) || exit 1
lab_script=${2:?the tray lab script}
idle_seconds=${3:-60}
clicks=${4:-10}
here=$(cd "$(dirname "$0")" && pwd)
[ "$(id -u)" = 0 ] || { echo "skipped: the lab needs root"; exit 77; }
. "$(dirname "$0")/bench-session.sh"
needs_tools Xvfb trayer xdotool xwininfo sway grim convert bc
ticks_per_second=$(getconf CLK_TCK)
ticks() { sed 's/.*) //' "/proc/$1/stat" | awk '{print $12 + $13, $12 + $13 + $14 + $15}'; }
rss_kb() { awk '$1 == "VmRSS:" {print $2}' "/proc/$1/status"; }
# Prints "own% with-children% RSS" for process $1 over the idle time.
idle_figures() {
    local before after
    sleep 10
    before=$(ticks "$1")
    sleep "$idle_seconds"
    after=$(ticks "$1")
    printf '%s %s %s\n' \
        "$(echo "scale=3; 100 * (${after% *} - ${before% *}) / $ticks_per_second / $idle_seconds" | bc)" \
        "$(echo "scale=3; 100 * (${after#* } - ${before#* }) / $ticks_per_second / $idle_seconds" | bc)" \
        "$(rss_kb "$1")"
}

echo "== XEmbed tray (Xvfb, trayer), idle $idle_seconds s"
(
    work=$(mktemp -d "${TMPDIR:-/tmp}/keelbar-figures.XXXXXX")
    . "$here/../tests/menubar/x11/tray-session.sh"
    start_display 150 170
    start_tray
    start_app "$build/bin/keelbar"
    dismiss_welcome
    read -r own all rss < <(idle_figures "$app")
    printf 'keelbar (XEmbed)\tCPU own %s %%\twith tool runs %s %%\tRSS %s kB\n' "$own" "$all" "$rss"
)

echo "== StatusNotifierItem host (sway, waybar), idle $idle_seconds s"
work=$(mktemp -d "${TMPDIR:-/tmp}/keelbar-figures.XXXXXX")
chmod 755 "$work"
export LAB_DIR=$work/lab LAB_USER=keelbarfigures FINDINGS=$work/findings.txt
mkdir -p "$LAB_DIR"
lab() { "$lab_script" "$@"; }
trap 'lab --purge >/dev/null 2>&1; rm -rf "$work"' EXIT
stage=$work/stage
mkdir -p "$stage/bin" "$stage/lib" "$stage/libexec" "$stage/share"
cp "$build/bin/keelbar" "$stage/bin/" && cp -r "$build/lib/keelbar" "$stage/lib/" &&
    cp -r "$build/libexec/keelbar" "$stage/libexec/" && cp -r "$build/share/icons" "$stage/share/" || exit 1
chmod -R a+rX "$stage"
export KEELBAR_BIN=$stage/bin/keelbar
lab --build >"$work/build.log" 2>&1 || { cat "$work/build.log"; echo "skipped: the lab's helpers did not build"; exit 77; }
lab --start >"$work/start.log" 2>&1 || { cat "$work/start.log"; exit 1; }
lab --exec sh -c 'mkdir -p ~/.config/Keelbar && printf "[General]\nwelcomed=true\ndidSetUpLoginItem=true\n" > ~/.config/Keelbar/Keelbar.conf'
pid_of() { pgrep -u "$LAB_USER" -f "$1" | head -1; }

lab --exec env QT_QPA_PLATFORM=wayland "$KEELBAR_BIN" >"$work/keelbar.log" 2>&1 &
sleep 3
keelbar=$(pid_of "$stage/bin/keelbar")
read -r own all rss < <(idle_figures "$keelbar")
printf 'keelbar (StatusNotifierItem)\tCPU own %s %%\twith tool runs %s %%\tRSS %s kB\n' "$own" "$all" "$rss"

lab --exec env QT_QPA_PLATFORM=wayland "$LAB_DIR/bin/tray-demo" --mode a >"$work/demo.log" 2>&1 &
sleep 3
demo=$(pid_of "$LAB_DIR/bin/tray-demo")
read -r own all rss < <(idle_figures "$demo")
printf 'minimal Qt tray program\tCPU own %s %%\twith children %s %%\tRSS %s kB\n' "$own" "$all" "$rss"

lab --shot figures-tray >/dev/null && cp "$LAB_DIR/shots/figures-tray.png" "$build/tray-figures.png" &&
    echo "the two icons: $build/tray-figures.png"

echo "== right click to native menu shown, $clicks clicks each"
# The two icons stand side by side at the tray's right end: Keelbar's first, the minimal
# program's 30 px further right.
patch_brightness() {
    lab --exec grim -g "$1,45 40x16" - | convert - -colorspace Gray -format '%[fx:mean]' info:
}
measure() {   # measure NAME ICON_X
    local name=$1 x=$2 times=() i start end b
    lab --exec swaymsg -q seat seat0 cursor set "$x" 17
    for i in $(seq "$clicks"); do
        sleep 0.5
        start=$(date +%s%N)
        lab --exec swaymsg -q seat seat0 cursor press button3
        lab --exec swaymsg -q seat seat0 cursor release button3
        while :; do
            b=$(patch_brightness $((x - 60)))
            end=$(date +%s%N)
            awk -v b="$b" 'BEGIN { exit !(b > 0.6) }' && break
            [ $(((end - start) / 1000000)) -gt 5000 ] && { echo "$name: no menu after 5 s"; return; }
        done
        times+=($(((end - start) / 1000000)))
        lab --exec swaymsg -q seat seat0 cursor set 640 400
        lab --exec swaymsg -q seat seat0 cursor press button1
        lab --exec swaymsg -q seat seat0 cursor release button1
        sleep 0.5
        lab --exec swaymsg -q seat seat0 cursor set "$x" 17
    done
    printf '%s\tclick to menu shown, ms: %s\tmedian %s\n' "$name" "${times[*]}" \
        "$(printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR + 1) / 2)]}')"
}
start=$(date +%s%N)
for i in 1 2 3 4 5; do patch_brightness 1000 >/dev/null; done
echo "poll period: $((($(date +%s%N) - start) / 5000000)) ms"
measure keelbar 1232
measure "minimal Qt tray program" 1262
