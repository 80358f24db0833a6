// qeRandomSource: where the rule data draws the match's 11-bit random numbers from.
#pragma once

// The match fills this with its own generator, so every draw lands in the replayed order.
class qeRandomSource {
public:
    virtual ~qeRandomSource() = default;

    // A number from 0 to 2047.
    virtual int nextRandom() = 0;
};
