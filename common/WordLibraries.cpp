#include "common/WordLibraries.h"

int CWordLibraries::SetOfLibType(int libtype) {
  // libtype 1..10: offensive, jobs, portals, search, film, games, finance, chat, custom, filter key words.
  static constexpr int kSets[] = {0, 1, 2, 3, 8, 7, 6, 4, 5, 17};
  return libtype >= 1 && libtype <= 10 ? kSets[libtype - 1] : -1;
}

CStringLib* CWordLibraries::ForLibType(int libtype) {
  const int index = SetOfLibType(libtype);
  return index < 0 ? nullptr : &sets_[index];
}
