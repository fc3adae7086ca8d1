#!/usr/bin/env bash
# The real game, headless, on the sample game: started outside the game's
# folder it says where it looked and fails; with a damaged scenes archive it
# names the scene it cannot show and fails; it starts, a second start shows
# the "already running" box and exits, and a close request ends the first one
# with status 0.
#   velmora_smoke.sh <build dir> <source dir>
set -u
build=$1
src=$2
work=$(mktemp -d)
trap 'kill -9 $first 2>/dev/null; rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
# Mesa writes its shader cache from a thread of its own; the leak checker of
# the sanitizer build can crash meeting it at exit.
export MESA_SHADER_CACHE_DISABLE=true
export XDG_DATA_HOME=$work/userdata XDG_RUNTIME_DIR=$work
"$build/velmora-sample" "$src/sample" "$work/game" >/dev/null || { echo "sample failed"; exit 1; }


mkdir "$work/elsewhere"
(cd "$work/elsewhere" && timeout 20 "$build/velmora") 2>"$work/nodata.err"
status=$?
[ $status -ne 0 ] && [ $status -ne 124 ] || { echo "start without data exit $status"; exit 1; }
grep -q "No game data was found in $work/elsewhere/data" "$work/nodata.err" \
  || { echo "no missing-data message:"; cat "$work/nodata.err"; exit 1; }

# A damaged scenes archive leaves nothing to show: the game says which scene
# it could not show and fails.
cp -r "$work/game" "$work/damaged"
head -c 64 /dev/zero >"$work/damaged/data/scenes.dat"
(cd "$work/damaged" && XDG_DATA_HOME=$work/damaged-userdata timeout 20 "$build/velmora") 2>"$work/damaged.err"
status=$?
[ $status -ne 0 ] && [ $status -ne 124 ] || { echo "start with damaged scenes exit $status"; exit 1; }
grep -q 'The game cannot go on: the scene "splash_screen" cannot be shown' "$work/damaged.err" \
  || { echo "no content-error message:"; cat "$work/damaged.err"; exit 1; }
rm -rf "$work/damaged"

cd "$work/game"
"$build/velmora" 2>"$work/first.err" &
first=$!
# Wait until the first instance holds its guard and runs.
for _ in $(seq 1 50); do
  [ -d "$XDG_DATA_HOME/Corvalde Entertainment/Velmora Sample" ] && break
  sleep 0.1
done
sleep 0.5
kill -0 $first 2>/dev/null || { echo "first instance died"; cat "$work/first.err"; exit 1; }

timeout 20 "$build/velmora" 2>"$work/second.err"
status=$?
[ $status -eq 0 ] || { echo "second instance exit $status"; exit 1; }
grep -q "Velmora Sample is already running." "$work/second.err" \
  || { echo "no error2 box:"; cat "$work/second.err"; exit 1; }
kill -0 $first 2>/dev/null || { echo "second start disturbed the first"; exit 1; }

kill -TERM $first
for _ in $(seq 1 100); do kill -0 $first 2>/dev/null || break; sleep 0.1; done
wait $first
status=$?
[ $status -eq 0 ] || { echo "first instance exit $status"; cat "$work/first.err"; exit 1; }
echo "smoke ok"
