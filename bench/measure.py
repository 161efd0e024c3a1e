"""Runs commands interleaved, several rounds, and prints per command the
median wall time, the median CPU time (user + system) of the process, and its
peak resident memory; then each command's ratio to the first (the reference).

    python3 measure.py ROUNDS NAME=COMMAND... (commands split on blanks)
    python3 measure.py --peaks ROUNDS NAME=COMMAND...

With --peaks only the peak resident memory is printed (the highest of the
rounds, in KiB and in MB of 10^6 bytes, the unit of the budgets), each
command's ratio to the one before it, and no timing.

Interleaving keeps a machine whose load drifts from favouring one command.
"""
import os
import statistics
import subprocess
import sys
import time


def run_once(argv):
    start = time.perf_counter()
    with open(os.devnull, "wb") as null:
        proc = subprocess.Popen(argv, stdout=null)
        _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{' '.join(argv)} failed with status {os.waitstatus_to_exitcode(status)}")
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss


def main():
    args = sys.argv[1:]
    peaks_only = args[:1] == ["--peaks"]
    if peaks_only:
        args = args[1:]
    rounds = int(args[0])
    commands = []
    for arg in args[1:]:
        name, _, command = arg.partition("=")
        commands.append((name, command.split()))
    for _, argv in commands:  # warm-up
        run_once(argv)
    results = {name: [] for name, _ in commands}
    for _ in range(rounds):
        for name, argv in commands:
            results[name].append(run_once(argv))
    if peaks_only:
        previous = None
        for name, _ in commands:
            peak = max(r[2] for r in results[name])
            ratio = f"  {peak / previous:.3f}x the line above" if previous else ""
            print(f"{name:36} peak {peak:7d} KiB = {peak * 1024 / 1e6:6.1f} MB{ratio}")
            previous = peak
        return
    ref_wall = ref_cpu = None
    for name, _ in commands:
        walls = [r[0] for r in results[name]]
        cpus = [r[1] for r in results[name]]
        wall, cpu = statistics.median(walls), statistics.median(cpus)
        peak = max(r[2] for r in results[name])
        if ref_wall is None:
            ref_wall, ref_cpu = wall, cpu
            ratio = ""
        else:
            ratio = f"  ratio wall {wall / ref_wall:.3f}  cpu {cpu / ref_cpu:.3f}"
        print(f"{name:18} wall {wall * 1000:8.1f} ms  cpu {cpu * 1000:7.1f} ms  peak {peak:6d} KiB{ratio}")


main()
