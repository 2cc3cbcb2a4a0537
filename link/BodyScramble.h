// The byte scrambling of packet bodies, the same on every side: the sender rotates each byte left by three
// bits, the receiver rotates it back.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int kScrambleRotation = 3;

void ScrambleBytes(uint8_t* bytes, size_t count);
void UnscrambleBytes(uint8_t* bytes, size_t count);
