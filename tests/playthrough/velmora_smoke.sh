#!/usr/bin/env bash
# The real game, headless, on the sample game: started outside the game's
# folder it says where it looked and fails; with an archive it cannot go on
# without damaged or missing it names the file and why, fails and leaves the
# saves alone, without its sounds it plays on; it starts, a second start shows
# the "already running" box and exits, and a close request ends the first one
# with status 0.
#   velmora_smoke.sh <build dir> <source dir>
set -u
build=$1
src=$2
work=$(mktemp -d)
first=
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

# Content the game cannot go on without: it says which file and why on
# standard error, fails, and leaves the saves as they were.
#   stops <name> <what it says> <command that damages the copy>
stops() {
  name=$1 says=$2
  shift 2
  cp -r "$work/game" "$work/$name"
  (cd "$work/$name" && "$@")
  saves="$work/$name-userdata/Corvalde Entertainment/Velmora Sample"
  mkdir -p "$saves"
  head -c 166 /dev/urandom >"$saves/slot0.vlm"
  # The lock file of the running game is not a save.
  before=$(cd "$work/$name-userdata" && find . ! -name '*.lock' -exec ls -id {} + | sort)
  (cd "$work/$name" && XDG_DATA_HOME=$work/$name-userdata timeout 20 "$build/velmora") 2>"$work/$name.err"
  status=$?
  [ $status -eq 1 ] || { echo "$name: exit $status"; cat "$work/$name.err"; exit 1; }
  grep -qF "velmora: $says" "$work/$name.err" || { echo "$name: no message:"; cat "$work/$name.err"; exit 1; }
  after=$(cd "$work/$name-userdata" && find . ! -name '*.lock' -exec ls -id {} + | sort)
  [ "$before" = "$after" ] || { echo "$name: the saves changed:"; echo "$before"; echo "$after"; exit 1; }
  rm -rf "$work/$name" "$work/$name-userdata"
}
stops scenes 'The game cannot go on: the scene "splash_screen" cannot be shown, as data/scenes.dat holds no files.' \
  sh -c 'head -c 64 /dev/zero >data/scenes.dat'
stops interface 'The game cannot go on: its boxes and bar cannot be shown, as data/interface.dat is missing.' \
  rm data/interface.dat
stops text 'The game cannot go on: it cannot read its title, which names its save folder, as data/text.dat is damaged' \
  sh -c 'head -c 4096 /dev/urandom >data/text.dat'

# Without its sounds the game plays on: still running when it is stopped.
cp -r "$work/game" "$work/quiet"
rm "$work/quiet/data/sounds.dat"
(cd "$work/quiet" && XDG_DATA_HOME=$work/quiet-userdata timeout 5 "$build/velmora") 2>"$work/quiet.err"
status=$?
[ $status -eq 124 ] || { echo "without sounds: exit $status"; cat "$work/quiet.err"; exit 1; }
! grep -q "cannot go on" "$work/quiet.err" || { echo "without sounds:"; cat "$work/quiet.err"; exit 1; }
rm -rf "$work/quiet" "$work/quiet-userdata"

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
grep -qF "velmora: Velmora Sample is already running." "$work/second.err" \
  || { echo "no error2 box:"; cat "$work/second.err"; exit 1; }
kill -0 $first 2>/dev/null || { echo "second start disturbed the first"; exit 1; }

kill -TERM $first
for _ in $(seq 1 100); do kill -0 $first 2>/dev/null || break; sleep 0.1; done
wait $first
status=$?
[ $status -eq 0 ] || { echo "first instance exit $status"; cat "$work/first.err"; exit 1; }
echo "smoke ok"
