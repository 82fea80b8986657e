#!/usr/bin/env bash
# Builds the program and runs it as a user would, on this machine: the embedded simulator (the
# program's default), the sample download server in data/server, and the RealTraffic stand-in
# replaying the sample traffic around Frankfurt as RealTraffic on this PC. Everything the run
# writes stays in out/demo: the program folder (Log.txt, airports, output, ...) and the settings
# folders (out/demo/AppData). With DISPLAY set the window shows on the screen; without it the
# program runs headless until interrupted. Arguments are passed to the program. DVTN_DEMO_DIR
# names another program folder instead of out/demo (tools/screenshot.sh starts from an empty one).
# DVTN_TRAFFIC names another traffic file for the stand-in (an empty one: no traffic).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bash tools/install-deps.sh

jobs=${DVTN_JOBS:-$(nproc)}
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j"$jobs" --target dorvantine rtstandin addonairports

demo=${DVTN_DEMO_DIR:-$root/out/demo}
roaming=$demo/AppData/Roaming
mkdir -p "$demo/docs" "$demo/input" "$roaming/Dorvantine" "$roaming/InsideSystems" "$demo/AppData/Local"
# The airport table, as the data tool makes it from data/server-sources.
cp "$root/data/input/airports_msfs.xml" "$root/data/input/airports_msfs_names.xml" "$demo/input/"
# The simulator's install, laid out once: its packages folder with Community and the official
# packages of both generations, and the simulator's UserCfg.opt naming it in the Store location of
# each generation, as the simulator itself writes it. The first start detects the folder and
# saves it; the embedded simulator takes its AI titles from the same Community folder.
packages=$demo/simulator
mkdir -p "$packages/Community" "$packages/Official" "$packages/Official2024"
# The AI livery packages the start-up scans, written anew at every run.
python3 "$root/tools/simpackages/make_packages.py" "$packages"
for family in Microsoft.FlightSimulator_8wekyb3d8bbwe Microsoft.Limitless_8wekyb3d8bbwe; do
  cache=$demo/AppData/Local/Packages/$family/LocalCache
  if [ ! -f "$cache/UserCfg.opt" ]; then
    mkdir -p "$cache"
    printf 'Version 1\r\nInstalledPackagesPath "%s"\r\n' "$packages" > "$cache/UserCfg.opt"
  fi
done
# Two add-on airports in the Community folder, for the start-up's add-on airport scan: one of a
# publisher of the sample third party list, one of a publisher the program does not know.
if [ ! -d "$packages/Community/northwind-airport-eham" ]; then
  "$root/build/tools/addonairports/addonairports" "$packages/Community" >/dev/null
fi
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
# The embedded simulator's scenario, written once: the user aircraft stands at gate A20 of
# Frankfurt's park file (data/server/MSFS/archive/stock/EDDF.xml), facing the stand's heading, so
# that the user's stand is found and the static parking and the arrivals leave it free.
scenario=$demo/sim_scenario.json
if [ ! -f "$scenario" ]; then
  cat > "$scenario" <<JSON
{
  "user": {"lat": 50.047923, "lon": 8.557545, "headingDeg": 339.0, "onGround": true}
}
JSON
fi
export APPDATA=$roaming
export LOCALAPPDATA=$demo/AppData/Local

cd "$demo"
"$root/build/tools/rtstandin/rtstandin" --traffic "${DVTN_TRAFFIC:-$root/data/sample_traffic.txt}" --loop \
  >"$demo/rtstandin.txt" 2>&1 &
standin=$!
program=
# Ctrl+C and SIGTERM reach the program too (it takes them as its close button): the script waits
# for the program's exit sequence, then stops the stand-in.
stop_standin() { kill $standin 2>/dev/null || true; wait $standin 2>/dev/null || true; }
trap stop_standin EXIT
trap '' INT
trap 'kill -TERM $program 2>/dev/null || true' TERM
echo "Program folder: $demo (RealTraffic stand-in output in rtstandin.txt)"
"$root/build/src/dorvantine" "$@" &
program=$!
while :; do
  status=0
  wait "$program" || status=$?
  kill -0 "$program" 2>/dev/null || break  # else the wait was cut short by a signal
done
program=
echo "Dorvantine ended with exit code $status"
exit "$status"
