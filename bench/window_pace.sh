#!/usr/bin/env bash
# The window's pace under Xvfb: twenty seconds of play from a key script in a
# 960x720 window, and for comparison a bare SDL loop that only uploads and
# presents a 320x200 texture at the same size with the same renderer. Prints
# both processor loads (processor seconds per wall second), their ratio, how
# far game time and wall time parted, the largest gaps between frames and
# between presented frames, and how far the sound trails the picture; then
# the same play while Shift+F12's videos render one after another beside it.
#
#   bench/window_pace.sh [BUILD_DIR] [SECONDS]
#
# Needs Xvfb, and the build's bench/window programs. The figures depend on
# the machine and what else runs on it: run it on a quiet one.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
seconds=${2:-20}
for program in window_pace bare_present; do
  if [[ ! -x $build/bench/window/$program ]]; then
    echo "window_pace.sh: $build/bench/window/$program is missing; build it first" >&2
    exit 2
  fi
done

work=$(mktemp -d)
xvfb=
cleanup() {
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display and writes its number once it takes connections.
Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp >"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do
  [[ -s $work/display ]] && break
  sleep 0.1
done
[[ -s $work/display ]] || { echo "window_pace.sh: Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(head -n1 "$work/display")
# The dummy driver stands in for a sound card. It keeps its pace by sleeping,
# which runs slow by a few percent, more when the machine idles; the window
# makes that up in silences, so through a long tone without one the sound
# trails further (the high percentiles). A real device keeps its own clock.
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

"$build/bench/window/window_pace" "$here/window/pace.keys" "$work/HISCORE" "$seconds" >"$work/game"
"$build/bench/window/bare_present" "$seconds" 960 720 >"$work/bare"

figure() { awk -v name="$1" '$1 == name { print $2 }' "$2"; }
game=$(figure processor_per_wall "$work/game")
bare=$(figure processor_per_wall "$work/bare")
echo "renderer                      $(figure renderer "$work/bare")"
echo "window: processor per wall s  $game"
echo "bare loop: processor per wall $bare"
awk -v g="$game" -v b="$bare" 'BEGIN { printf "ratio window / bare           %.2f\n", g / b }'
echo "drift game vs wall time       $(figure drift_percent "$work/game") %"
echo "frames a second               $(figure frames_per_second "$work/game")"
echo "largest gap between frames    $(figure largest_frame_gap_ms "$work/game") ms"
echo "largest gap between presented $(figure largest_presented_gap_ms "$work/game") ms"
awk '$1 == "sound_latency_ms" { printf "sound behind picture          %s ms median, %s ms 95th percentile, %s ms largest\n", $3, $5, $7 }' "$work/game"

# The same play again with Shift+F12's videos rendered one after another all
# the while: the largest gaps should be no larger than without them.
"$build/bench/window/window_pace" "$here/window/pace.keys" "$work/HISCORE" "$seconds" videos >"$work/videos"
echo "with videos rendering:"
echo "  videos started              $(figure videos_started "$work/videos")"
echo "  largest gap between frames  $(figure largest_frame_gap_ms "$work/videos") ms"
echo "  largest gap between presented $(figure largest_presented_gap_ms "$work/videos") ms"
echo "  processor per wall s        $(figure processor_per_wall "$work/videos")"
