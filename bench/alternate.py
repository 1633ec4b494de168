#!/usr/bin/env python3
"""Runs commands side by side, round by round: every round runs each command
once, in turn, so a busy moment of the machine weighs on all of them alike
(running all repeats of one command and then the other lets such a moment
fall on one side only).  Prints the median and best wall time of each and
its median as a ratio to the last command's, and the median processor time
(user and system, the command's children included) with its ratio: on a
busy machine the processor time moves less than the wall time.

  alternate.py [--runs N] [--warmup N] [--prepare COMMAND] NAME COMMAND [NAME COMMAND ...]

A command runs through the shell; its output is discarded unless --show is
given (then the output of its last run is printed).  --prepare runs before
every run of every command, untimed (to remove what the run before left and
let its write-back finish, say).
"""
import argparse
import resource
import statistics
import subprocess
import sys
import time


def children_cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def run(command, keep):
    cpu = children_cpu()
    start = time.perf_counter()
    done = subprocess.run(command, shell=True, stdout=subprocess.PIPE if keep else subprocess.DEVNULL,
                          stderr=subprocess.STDOUT if keep else subprocess.DEVNULL, check=False)
    seconds = time.perf_counter() - start
    cpu = children_cpu() - cpu
    if done.returncode != 0:
        sys.exit("failed (%d): %s" % (done.returncode, command))
    return seconds, cpu, done.stdout.decode(errors="replace") if keep else ""


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--warmup", type=int, default=1)
    parser.add_argument("--show", action="store_true")
    parser.add_argument("--prepare")
    parser.add_argument("pairs", nargs="+")
    args = parser.parse_args()
    if len(args.pairs) % 2:
        sys.exit("give NAME COMMAND pairs")
    pairs = list(zip(args.pairs[0::2], args.pairs[1::2]))
    times = {name: [] for name, _ in pairs}
    cpus = {name: [] for name, _ in pairs}
    outputs = {}
    def prepare():
        if args.prepare:
            run(args.prepare, False)

    for _ in range(args.warmup):
        for _, command in pairs:
            prepare()
            run(command, False)
    for _ in range(args.runs):
        for name, command in pairs:
            prepare()
            seconds, cpu, out = run(command, args.show)
            times[name].append(seconds)
            cpus[name].append(cpu)
            outputs[name] = out
    last = statistics.median(times[pairs[-1][0]])
    last_cpu = statistics.median(cpus[pairs[-1][0]])
    for name, _ in pairs:
        median = statistics.median(times[name])
        cpu = statistics.median(cpus[name])
        print("%-40s median %.4f s  best %.4f s  (%.2fx %s)  cpu %.4f s (%.2fx)" %
              (name, median, min(times[name]), median / last, pairs[-1][0], cpu,
               cpu / last_cpu if last_cpu > 0 else 0.0))
        if args.show and outputs[name].strip():
            print("    " + outputs[name].strip().replace("\n", "\n    "))


if __name__ == "__main__":
    main()
