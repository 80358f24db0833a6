#!/usr/bin/env python3
"""Oracle for the garbage-row template fill: which columns a seeded match fills.
Used for the vectors in tests/rules/qePlayfieldGridTest.cpp. Not part of the build."""
from random_vectors import Generator

def fill(template, count, mino, gen):
    width = len(template)
    if count < 1:
        return
    if count >= width:
        template[:] = [mino] * width
        return
    empty = template.count(None)
    p = 0
    for _ in range(count):
        p = (p + gen.next() % width) % width
        if empty > 0:
            while template[p] is not None:
                p = (p + 1) % width
        else:
            tries = 0
            while template[p] == mino and tries < width:
                p = (p + 1) % width
                tries += 1
            if tries == width:
                return
        empty -= 1
        template[p] = mino

if __name__ == "__main__":
    g = Generator(0x1234)
    t = [None] * 10
    fill(t, 9, 'A', g)
    print(''.join(c or '.' for c in t))
    fill(t, 1, 'A', g)
    print(''.join(c or '.' for c in t))
    fill(t, 3, 'B', g)
    print(''.join(c or '.' for c in t))
    g = Generator(0x0001)
    t = [None] * 7
    fill(t, 3, 'A', g); fill(t, 2, 'B', g)
    print(''.join(c or '.' for c in t))
