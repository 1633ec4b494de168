#!/usr/bin/env python3
"""Runs commands side by side, round by round: every round runs each command
once, in turn, so a busy moment of the machine weighs on all of them alike
(running all repeats of one command and then the other lets such a moment
fall on one side only).  Prints the median and best wall time of each and
its median as a ratio to the last command's.

  alternate.py [--runs N] [--warmup N] NAME COMMAND [NAME COMMAND ...]

A command runs through the shell; its output is discarded unless --show is
given (then the output of its last run is printed).
"""
import argparse
import statistics
import subprocess
import sys
import time


def run(command, keep):
    start = time.perf_counter()
    done = subprocess.run(command, shell=True, stdout=subprocess.PIPE if keep else subprocess.DEVNULL,
                          stderr=subprocess.STDOUT if keep else subprocess.DEVNULL, check=False)
    seconds = time.perf_counter() - start
    if done.returncode != 0:
        sys.exit("failed (%d): %s" % (done.returncode, command))
    return seconds, done.stdout.decode(errors="replace") if keep else ""


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--warmup", type=int, default=1)
    parser.add_argument("--show", action="store_true")
    parser.add_argument("pairs", nargs="+")
    args = parser.parse_args()
    if len(args.pairs) % 2:
        sys.exit("give NAME COMMAND pairs")
    pairs = list(zip(args.pairs[0::2], args.pairs[1::2]))
    times = {name: [] for name, _ in pairs}
    outputs = {}
    for _ in range(args.warmup):
        for _, command in pairs:
            run(command, False)
    for _ in range(args.runs):
        for name, command in pairs:
            seconds, out = run(command, args.show)
            times[name].append(seconds)
            outputs[name] = out
    last = statistics.median(times[pairs[-1][0]])
    for name, _ in pairs:
        median = statistics.median(times[name])
        print("%-40s median %.4f s  best %.4f s  (%.2fx %s)" % (name, median, min(times[name]), median / last,
                                                               pairs[-1][0]))
        if args.show and outputs[name].strip():
            print("    " + outputs[name].strip().replace("\n", "\n    "))


if __name__ == "__main__":
    main()
