#!/usr/bin/env bash
# Builds the program and runs it as a user would, on this machine: the embedded simulator (the
# program's default), the sample download server in data/server, and the RealTraffic stand-in
# replaying the sample traffic around Frankfurt as RealTraffic on this PC. Everything the run
# writes stays in out/demo: the program folder (Log.txt, airports, output, ...) and the settings
# folders (out/demo/AppData). With DISPLAY set the window shows on the screen; without it the
# program runs headless until interrupted. Arguments are passed to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bash tools/install-deps.sh

jobs=${DVTN_JOBS:-$(nproc)}
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j"$jobs" --target dorvantine rtstandin

demo=$root/out/demo
roaming=$demo/AppData/Roaming
mkdir -p "$demo/docs" "$demo/input" "$roaming/Dorvantine" "$roaming/InsideSystems" "$demo/AppData/Local"
# The airport table, as the data tool makes it from data/server-sources.
cp "$root/data/input/airports_msfs.xml" "$root/data/input/airports_msfs_names.xml" "$demo/input/"
# RealTraffic counts as installed on this PC when its RealTraffic.jar is there.
touch "$roaming/InsideSystems/RealTraffic.jar"
params=$roaming/Dorvantine/parameters.xml
if [ ! -f "$params" ]; then
  # The program completes the file with the defaults of every other setting at its start.
  server="file://${root// /%20}/data/server/"
  cat > "$params" <<XML
<?xml version="1.0"?>
<parameters>
	<parameter name="DOWNLOAD_SERVER" value="$server" />
</parameters>
XML
fi
export APPDATA=$roaming
export LOCALAPPDATA=$demo/AppData/Local

cd "$demo"
"$root/build/tools/rtstandin/rtstandin" --traffic "$root/data/sample_traffic.txt" --loop \
  >"$demo/rtstandin.txt" 2>&1 &
standin=$!
program=
stop() { kill $standin $program 2>/dev/null || true; }
trap stop EXIT
trap 'stop; exit 130' INT TERM
echo "Program folder: $demo (RealTraffic stand-in output in rtstandin.txt)"
"$root/build/src/dorvantine" "$@" &
program=$!
status=0
wait "$program" || status=$?
program=
exit "$status"
