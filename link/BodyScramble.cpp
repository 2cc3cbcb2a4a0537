#include "link/BodyScramble.h"

#include <bit>

void ScrambleBytes(uint8_t* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) bytes[i] = std::rotl(bytes[i], kScrambleRotation);
}

void UnscrambleBytes(uint8_t* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) bytes[i] = std::rotr(bytes[i], kScrambleRotation);
}
