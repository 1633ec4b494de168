#!/usr/bin/env python3
"""Builds the benchmark tree for the duplicate finders: unique files of
mixed sizes and duplicate groups of two to four copies, some of them large,
spread over nested folders.  Deterministic for a given seed."""
import os
import random
import sys

def main():
    root = sys.argv[1]
    total = int(sys.argv[2]) if len(sys.argv) > 2 else 50000
    groups = int(sys.argv[3]) if len(sys.argv) > 3 else 5000
    rnd = random.Random(1234)
    folders = []
    for a in range(40):
        for b in range(25):
            folders.append(os.path.join(root, "d%02d" % a, "s%02d" % b))
    for f in folders:
        os.makedirs(f, exist_ok=True)

    def size_small():
        return int(64 * (1024 ** rnd.random()))  # 64 B .. 64 KiB, log-uniform

    counter = 0
    def write(data):
        nonlocal counter
        counter += 1
        path = os.path.join(rnd.choice(folders), "f%06d.bin" % counter)
        with open(path, "wb") as out:
            out.write(data)

    written = 0
    for g in range(groups):
        copies = rnd.choice((2, 2, 2, 3, 4))
        if g % 50 == 0:
            size = rnd.randint(1 << 20, 8 << 20)   # some large groups
        else:
            size = size_small()
        data = rnd.randbytes(size)
        for _ in range(copies):
            write(data)
            written += 1
    while written < total:
        write(rnd.randbytes(size_small()))
        written += 1
    # Same-size files that differ only in their last byte, the worst case
    # for a search that trusts sizes or early bytes.
    for i in range(200):
        data = bytearray(rnd.randbytes(256 << 10))
        write(bytes(data))
        data[-1] ^= 0xFF
        write(bytes(data))

if __name__ == "__main__":
    main()
