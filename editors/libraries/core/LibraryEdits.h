// The word libraries as their editors change them: which library each kind ("libtype") is, with its hub button
// and its editor's title; the limits of the lists; and an addition or a deletion, sent to the server at once
// (requests 5032 and 5040 with the session user id) and made in the console's copy only once the request has
// been composed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "editors/kit/core/MachineBatch.h"

class CRequestComposer;
class CWordLibraries;

struct LibraryKind {
  int32_t kind;  // 1..9 sites, 10 filter keywords
  int buttonId;  // the hub's button
  uint32_t buttonTextId;
  uint32_t titleId;  // the editor's title
};

inline constexpr int32_t kKeywordLibrary = 10;
inline constexpr size_t kMaxKeywords = 50;  // lines; the 51st is refused with box 180
inline constexpr size_t kMaxSites = 200;    // lines; past 200 an entry is dropped without a box

// The ten kinds in the hub's order; null for another kind.
std::span<const LibraryKind> LibraryKinds();
const LibraryKind* FindLibraryKind(int32_t kind);

enum class LibraryAdd {
  kAdded,
  kIgnored,  // held already, a full site library, no such library, or no request composed
  kFull,     // the keyword library: box 180
};

// The add button, after the entry dialog: entry in the ANSI code page, listed the lines the editor shows.
LibraryAdd AddLibraryEntry(CWordLibraries& libraries, int32_t kind, std::string_view entry, size_t listed,
                           CRequestComposer& composer, const PacketSender& send);
// The delete button, after Yes: false when nothing was sent (and nothing removed).
bool RemoveLibraryEntry(CWordLibraries& libraries, int32_t kind, std::string_view entry, CRequestComposer& composer,
                        const PacketSender& send);
