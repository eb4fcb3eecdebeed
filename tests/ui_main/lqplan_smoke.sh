#!/usr/bin/env bash
# Starts the real program on an X server of its own, waits until its main window is shown,
# saves a screenshot for a person to look at, checks that the window shows more than a blank
# area, and ends the program.
#   lqplan_smoke.sh <path of lqplan> <folder for the screenshot>
set -euo pipefail
program=$1
shots=$2
caption='重庆时时彩计划'

if [ -z "${LQ_SMOKE_INNER:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1600x1200x24" env LQ_SMOKE_INNER=1 "$0" "$@"
fi

mkdir -p "$shots"
export QTWEBENGINE_DISABLE_SANDBOX=1
"$program" >"$shots/lqplan_smoke.log" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT

wid=""
for _ in $(seq 1 240); do
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "lqplan ended before its window appeared"; cat "$shots/lqplan_smoke.log"; exit 1
  fi
  wid=$(xdotool search --onlyvisible --name "$caption" 2>/dev/null | head -1 || true)
  # The window may be made again once its browser boxes start: take one that stays.
  if [ -n "$wid" ]; then
    sleep 0.5
    xdotool getwindowgeometry "$wid" >/dev/null 2>&1 && break
    wid=""
  fi
  sleep 0.25
done
[ -n "$wid" ] || { echo "the main window did not appear"; exit 1; }
echo "window $wid: $(xdotool getwindowname "$wid")"

eval "$(xdotool getwindowgeometry --shell "$wid")"
echo "geometry ${WIDTH}x${HEIGHT}+${X}+${Y}"
[ "$WIDTH" -ge 848 ] && [ "$HEIGHT" -ge 600 ] || { echo "window too small"; exit 1; }

# Wait until the window has painted: a blank area has only a few colours.
shot="$shots/lqplan_main_window.png"
colours=0
for _ in $(seq 1 40); do
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" "$shot"
  colours=$(convert "$shot" -format %k info:)
  [ "$colours" -gt 50 ] && break
  sleep 0.25
done
echo "screenshot $shot ($colours colours)"
[ "$colours" -gt 50 ] || { echo "the window shows nothing"; exit 1; }

# The tool windows, each opened from its toolbar button and saved for a person to look at.
# The main window moves below the place where they open, so none covers the toolbar; the
# buttons lie where the toolbar puts them with the project's fonts. A window that does not
# appear is reported, not failed: the pictures are for reading.
xdotool windowmove "$wid" 0 660
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$wid")"
open_and_shoot() {  # <button offset x> <window caption part> <file>
  xdotool mousemove $((X + $1)) $((Y + 44)) click 1
  local tool=""
  for _ in $(seq 1 40); do
    tool=$(xdotool search --onlyvisible --name "$2" 2>/dev/null | tail -1 || true)
    [ -n "$tool" ] && break
    sleep 0.25
  done
  if [ -z "$tool" ]; then echo "no window \"$2\" (not shot)"; return; fi
  sleep 1
  xdotool windowraise "$tool"
  sleep 0.3
  import -window "$tool" "$shots/$3"
  echo "screenshot $shots/$3"
}
open_and_shoot 186 "三星缩水" lqplan_three_star.png
open_and_shoot 258 "二星缩水" lqplan_two_star.png
open_and_shoot 329 "转换工具" lqplan_conversion.png
open_and_shoot 607 "群发设置" lqplan_group_send.png
open_and_shoot 114 "系统设置" lqplan_settings.png  # modal: the last one

kill -0 "$pid" || { echo "lqplan died"; exit 1; }
kill -TERM "$pid"
wait "$pid" || true
trap - EXIT
echo "ok"
