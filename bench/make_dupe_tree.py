#!/usr/bin/env python3
"""Builds the benchmark trees for the duplicate finders.  Deterministic for a
given seed.

  make_dupe_tree.py ROOT [TOTAL [GROUPS]]
      unique files of mixed sizes and duplicate groups of two to four copies,
      some of them large, spread over nested folders;
  make_dupe_tree.py --sizes ROOT COUNT SIZE[,SIZE...] [PAIRS]
      COUNT files whose sizes are taken in turn from the list (in bytes, or
      with a K or M suffix), so that many files share each size, and PAIRS
      of them copied once more (default 5);
  make_dupe_tree.py --tails ROOT COUNT SIZE TAIL
      COUNT files of SIZE bytes, all the same but for their last TAIL bytes
      (every file must be read to its end to tell them apart)."""
import os
import random
import sys

def parse_size(text):
    scale = {"K": 1 << 10, "M": 1 << 20}.get(text[-1:].upper(), 1)
    return int(text[:-1] if scale > 1 else text) * scale

def many_of_one_size(root, count, sizes, pairs):
    rnd = random.Random(4321)
    folders = [os.path.join(root, "d%02d" % a) for a in range(20)]
    for f in folders:
        os.makedirs(f, exist_ok=True)
    written = []
    for i in range(count):
        path = os.path.join(folders[i % len(folders)], "f%06d.bin" % i)
        with open(path, "wb") as out:
            out.write(rnd.randbytes(sizes[i % len(sizes)]))
        written.append(path)
    for k in range(pairs):
        source = written[k * 7 % len(written)]
        with open(source, "rb") as f:
            data = f.read()
        with open(os.path.join(folders[(k + 1) % len(folders)], "copy%03d.bin" % k), "wb") as out:
            out.write(data)

def same_but_tails(root, count, size, tail):
    rnd = random.Random(5678)
    folders = [os.path.join(root, "d%02d" % a) for a in range(10)]
    for f in folders:
        os.makedirs(f, exist_ok=True)
    head = rnd.randbytes(size - tail)
    for i in range(count):
        with open(os.path.join(folders[i % len(folders)], "t%05d.bin" % i), "wb") as out:
            out.write(head)
            out.write(rnd.randbytes(tail))

def main():
    if sys.argv[1] == "--tails":
        same_but_tails(sys.argv[2], int(sys.argv[3]), parse_size(sys.argv[4]), parse_size(sys.argv[5]))
        return
    if sys.argv[1] == "--sizes":
        many_of_one_size(sys.argv[2], int(sys.argv[3]), [parse_size(t) for t in sys.argv[4].split(",")],
                         int(sys.argv[5]) if len(sys.argv) > 5 else 5)
        return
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
