#!/usr/bin/env python3
"""Measures how long the running program's main loop is awake in each 10 ms tick.

The main loop sleeps in clock_nanosleep between its ticks, so every time the scheduler runs that
thread is one tick (a tick that waits on a lock, or is preempted, shows as more than one run).
This script finds the main loop thread of PID (the thread that waits in clock_nanosleep), records
the scheduler's trace for SECONDS with `perf sched record`, and prints, from `perf sched
timehist`, the count of runs and their mean, median, 99th percentile and longest run time, in
microseconds, with the main loop thread's CPU time as a share of one core.

Usage:
  python3 tools/tick_awake.py --pid PID [--seconds 60] [--keep sched.data]
It needs perf (Debian's linux-perf) and the right to trace the scheduler (root, or
kernel.perf_event_paranoid at -1).
"""
import argparse
import os
import subprocess
import sys
import tempfile
import time

CLOCK_NANOSLEEP = "230"  # x86-64


def main_loop_thread(pid):
    """The thread of pid that waits in clock_nanosleep, looked for over about a second."""
    for _ in range(50):
        for tid in sorted(os.listdir(f"/proc/{pid}/task")):
            try:
                with open(f"/proc/{pid}/task/{tid}/syscall") as f:
                    if f.read().split()[0] == CLOCK_NANOSLEEP:
                        return int(tid)
            except (OSError, IndexError):
                continue
        time.sleep(0.02)
    return None


def percentile(sorted_values, share):
    return sorted_values[min(len(sorted_values) - 1, int(len(sorted_values) * share))]


def run_times_us(data, tid):
    """The run time of every run of tid in the trace, in microseconds."""
    out = subprocess.run(["perf", "sched", "timehist", "-i", data, "--tid", str(tid)], capture_output=True,
                         text=True, check=True).stdout
    runs = []
    for line in out.splitlines():
        fields = line.split()
        # time, cpu, task[tid], wait time, sch delay, run time (ms)
        if len(fields) >= 6 and fields[0][0].isdigit() and fields[1].startswith("["):
            try:
                runs.append(float(fields[-1]) * 1000)
            except ValueError:
                continue
    return runs


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--pid", type=int, required=True)
    ap.add_argument("--seconds", type=float, default=60)
    ap.add_argument("--keep", help="keep the trace in this file")
    a = ap.parse_args()
    tid = main_loop_thread(a.pid)
    if tid is None:
        sys.exit(f"tick_awake: no thread of {a.pid} waits in clock_nanosleep")
    with tempfile.TemporaryDirectory() as tmp:
        data = a.keep or os.path.join(tmp, "sched.data")
        subprocess.run(["perf", "sched", "record", "-o", data, "--", "sleep", str(a.seconds)], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        runs = sorted(run_times_us(data, tid))
    if not runs:
        sys.exit(f"tick_awake: the trace holds no run of thread {tid}")
    mean = sum(runs) / len(runs)
    print(f"main loop thread {tid}: {len(runs)} runs in {a.seconds:.0f} s ({len(runs) / a.seconds:.1f} a second), "
          f"{sum(runs) / (a.seconds * 1e4):.2f}% of one core")
    print(f"awake per run, us: mean {mean:.0f}, median {percentile(runs, 0.5):.0f}, "
          f"p99 {percentile(runs, 0.99):.0f}, p99.9 {percentile(runs, 0.999):.0f}, longest {runs[-1]:.0f}")


if __name__ == "__main__":
    main()
