// The store's 18 word sets ('/'-separated), and which set each of the server's library kinds ("libtype") fills.
#pragma once

#include <array>

#include "common/LockedSets.h"

class CWordLibraries {
 public:
  static constexpr int kSetCount = 18;

  CWordLibraries() = default;
  virtual ~CWordLibraries() = default;
  CWordLibraries(const CWordLibraries&) = delete;
  CWordLibraries& operator=(const CWordLibraries&) = delete;

  // The set that libtype 1..10 fills, or -1 for any other kind.
  static int SetOfLibType(int libtype);
  CStringLib& Get(int index) { return sets_[index]; }  // index in 0..17
  const CStringLib& Get(int index) const { return sets_[index]; }
  // The set of a library kind, or null.
  CStringLib* ForLibType(int libtype);

 private:
  std::array<CStringLib, kSetCount> sets_;  // all with the separator '/'
};
