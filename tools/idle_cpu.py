#!/usr/bin/env python3
"""Measures the CPU time a running process spends, in all its threads, over a fixed time.

Reads utime + stime of /proc/PID/stat (the whole process, ended threads included) and of every
/proc/PID/task/TID/stat at the start and at the end of the window, and prints the CPU time per
second of wall time as a percentage of one core: for the process, and for each thread that lived
through the whole window, with its wake-ups per second (context switches) and the system call it
waits in at the end (clock_nanosleep for the main loop's ticks, futex for a thread waiting on a
condition, recvfrom for a datagram reader, poll or accept for a socket wait), which tells the
threads apart. The scheduler's own count of each thread's time on a CPU (/proc/PID/task/TID/
schedstat, in nanoseconds) is printed beside it: stat's ticks are samples and round small
figures to 0 or to whole ticks.

Usage:
  python3 tools/idle_cpu.py --pid PID [--seconds 60] [--warmup 0]
  python3 tools/idle_cpu.py --pid PID --wait-file out/demo/Log.txt \
      --wait-text "Main loop running" --warmup 10 --seconds 60
--wait-file/--wait-text wait (up to --wait-limit seconds) until the file holds the text before
the warm-up starts. tools/measure-idle.sh runs the demo with no traffic and measures it.
"""
import argparse
import os
import sys
import time

TICKS = os.sysconf("SC_CLK_TCK")

# x86-64 numbers of the system calls a waiting thread of the program sits in.
SYSCALLS = {
    0: "read",
    7: "poll",
    23: "select",
    35: "nanosleep",
    43: "accept",
    45: "recvfrom",
    128: "rt_sigtimedwait",
    202: "futex",
    230: "clock_nanosleep",
    232: "epoll_wait",
    270: "pselect6",
    271: "ppoll",
    288: "accept4",
}


def cpu_ticks(stat_path):
    """(utime, stime) of one stat file, in clock ticks; None when it is gone."""
    try:
        with open(stat_path) as f:
            text = f.read()
    except OSError:
        return None
    # The command name may hold blanks: the fields after it start behind the last ')'.
    fields = text[text.rindex(")") + 2 :].split()
    return int(fields[11]), int(fields[12])


def run_ns(task_dir):
    """Time on a CPU of one thread, in nanoseconds, as the scheduler counts it (exact, where the
    ticks of stat are samples); None when it is not there."""
    try:
        with open(os.path.join(task_dir, "schedstat")) as f:
            return int(f.read().split()[0])
    except (OSError, IndexError, ValueError):
        return None


def switches(task_dir):
    try:
        with open(os.path.join(task_dir, "status")) as f:
            lines = f.read().splitlines()
    except OSError:
        return None
    n = 0
    for line in lines:
        if line.startswith(("voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:")):
            n += int(line.split()[1])
    return n


def waiting_in(task_dir):
    try:
        with open(os.path.join(task_dir, "syscall")) as f:
            word = f.read().split()[0]
    except (OSError, IndexError):
        return "?"
    if word == "running":
        return "running"
    try:
        return SYSCALLS.get(int(word), f"syscall {word}")
    except ValueError:
        return word


def snapshot(pid):
    tasks = {}
    base = f"/proc/{pid}/task"
    for tid in os.listdir(base):
        d = os.path.join(base, tid)
        t = cpu_ticks(os.path.join(d, "stat"))
        s = switches(d)
        if t is not None and s is not None:
            tasks[int(tid)] = (t, s, run_ns(d))
    return cpu_ticks(f"/proc/{pid}/stat"), tasks


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--pid", type=int, required=True)
    ap.add_argument("--seconds", type=float, default=60.0)
    ap.add_argument("--warmup", type=float, default=0.0)
    ap.add_argument("--wait-file")
    ap.add_argument("--wait-text")
    ap.add_argument("--wait-limit", type=float, default=300.0)
    args = ap.parse_args()

    give_up = time.monotonic() + args.wait_limit
    pid = args.pid
    if args.wait_file and args.wait_text:
        while True:
            try:
                with open(args.wait_file, errors="replace") as f:
                    if args.wait_text in f.read():
                        break
            except OSError:
                pass
            if time.monotonic() > give_up:
                sys.exit(f"idle_cpu: {args.wait_text!r} did not appear in {args.wait_file}")
            time.sleep(0.2)
    time.sleep(args.warmup)

    t0 = time.monotonic()
    total0, tasks0 = snapshot(pid)
    time.sleep(args.seconds)
    total1, tasks1 = snapshot(pid)
    wall = time.monotonic() - t0
    if total0 is None or total1 is None:
        sys.exit(f"idle_cpu: process {pid} ended during the measurement")

    def pct(ticks):
        return 100.0 * ticks / TICKS / wall

    def exact(r0, r1):
        return None if r0 is None or r1 is None else 100.0 * (r1 - r0) / 1e9 / wall

    rows = []
    exact_sum = 0.0
    for tid, (t1, s1, r1) in tasks1.items():
        if tid in tasks0:
            t0_, s0, r0 = tasks0[tid]
            user, system = t1[0] - t0_[0], t1[1] - t0_[1]
            e = exact(r0, r1)
            exact_sum += e or 0.0
            rows.append((pct(user + system), pct(user), pct(system), e, (s1 - s0) / wall, tid))
    rows.sort(key=lambda r: (r[3] or 0.0, r[0]), reverse=True)
    load = open("/proc/loadavg").read().split()[:3]
    user, system = total1[0] - total0[0], total1[1] - total0[1]
    print(f"process {pid}: {pct(user + system):.2f}% of one core over {wall:.1f} s "
          f"(user {pct(user):.2f}%, system {pct(system):.2f}%; {len(tasks1)} threads; "
          f"load average {' '.join(load)})")
    print(f"scheduler's exact count over the threads that lived through it: {exact_sum:.2f}% of one core")
    print(f"{'thread':>8} {'cpu %':>7} {'user %':>7} {'sys %':>7} {'exact %':>8} {'wakeups/s':>10}  waits in")
    for p, u, k, e, w, tid in rows:
        es = f"{e:8.3f}" if e is not None else f"{'-':>8}"
        print(f"{tid:>8} {p:7.2f} {u:7.2f} {k:7.2f} {es} {w:10.1f}  {waiting_in(f'/proc/{pid}/task/{tid}')}")


if __name__ == "__main__":
    main()
