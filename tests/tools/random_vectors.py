#!/usr/bin/env python3
"""Prints draws of the match generator for a few seeds: an oracle written apart from the C++
code, used to produce the vectors in tests/rules/qeRandomStateTest.cpp. Not part of the build."""

def rotl(v, k):
    return ((v << k) | (v >> (16 - k))) & 0xFFFF

class Generator:
    def __init__(self, seed):
        seed &= 0xFFFF
        self.x = []
        for _ in range(17):
            self.x.append(seed)
            seed = (rotl(seed, 5) + 0x61) & 0xFFFF
        self.i, self.j = 0, 10
        for _ in range(100):
            self.next()

    def next(self):
        v = (rotl(self.x[self.j], 5) + rotl(self.x[self.i], 3)) & 0xFFFF
        self.x[self.i] = v
        self.i = 16 if self.i == 0 else self.i - 1
        self.j = 16 if self.j == 0 else self.j - 1
        return v & 0x7FF

if __name__ == "__main__":
    for seed in (0x0000, 0x0001, 0x1234, 0xFFFF, 0xBEEF):
        g = Generator(seed)
        print(hex(seed), g.i, g.j, [g.next() for _ in range(10)])
