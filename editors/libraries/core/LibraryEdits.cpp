/*
 * Holds the table of library kinds and carries out additions and deletions. An edit looks up its
 * library by kind, composes the request, sends it and then changes the set; a failure before the
 * send leaves both server and set untouched. The result tells the editor whether to change its
 * list as well.
 */
#include "editors/libraries/core/LibraryEdits.h"

#include <array>
#include <string>

#include "common/WordLibraries.h"
#include "link/RequestComposer.h"
#include "res/ids/PolicyEditorIds.h"

namespace {

constexpr LibraryKind Kind(int32_t kind, int buttonId) {
  // Button texts and titles are numbered in the order of the kinds, so kind 3 takes the first id
  // plus 2.
  return {kind, buttonId, static_cast<uint32_t>(ids::IDS_LIB_BUTTON_FIRST + kind - 1),
          static_cast<uint32_t>(ids::IDS_LIB_TITLE_FIRST + kind - 1)};
}

// The kinds must ascend from 1 without a gap, because FindLibraryKind uses kind - 1 as the index:
// kind 10 is kKinds[9].
constexpr std::array kKinds = {
    Kind(1, ids::IDC_LIB_PORN),          Kind(2, ids::IDC_LIB_JOBS),
    Kind(3, ids::IDC_LIB_PORTALS),       Kind(4, ids::IDC_LIB_SEARCH),
    Kind(5, ids::IDC_LIB_ENTERTAINMENT), Kind(6, ids::IDC_LIB_GAMES),
    Kind(7, ids::IDC_LIB_FINANCE),       Kind(8, ids::IDC_LIB_CHAT),
    Kind(9, ids::IDC_LIB_CUSTOM),        Kind(kKeywordLibrary, ids::IDC_LIB_KEYWORDS),
};

}  // namespace

std::span<const LibraryKind> LibraryKinds() { return kKinds; }

const LibraryKind* FindLibraryKind(int32_t kind) {
  return kind >= 1 && kind <= kKeywordLibrary ? &kKinds[kind - 1] : nullptr;
}

LibraryAdd AddLibraryEntry(CWordLibraries& libraries, int32_t kind, std::string_view entry, size_t listed,
                           CRequestComposer& composer, const PacketSender& send) {
  CStringLib* set = libraries.ForLibType(kind);
  const std::string word(entry);
  // Tested before the limits, so a keyword already held is ignored even when the list is full, and
  // no box appears.
  if (!set || set->Contains(word)) return LibraryAdd::kIgnored;
  if (kind == kKeywordLibrary) {
    // With 49 lines listed the word still goes in as the 50th; with 50 it is refused.
    if (listed >= kMaxKeywords) return LibraryAdd::kFull;
  } else if (listed > kMaxSites) {
    return LibraryAdd::kIgnored;
  }
  std::string packet;
  // Zero means that no request was composed. Leaving here keeps the set from holding a word the
  // server was never sent.
  if (composer.ComposeAddLibraryWord(composer.SessionUserId(), kind, word, packet) == 0) return LibraryAdd::kIgnored;
  send(std::move(packet));
  set->Add(word);
  return LibraryAdd::kAdded;
}

bool RemoveLibraryEntry(CWordLibraries& libraries, int32_t kind, std::string_view entry, CRequestComposer& composer,
                        const PacketSender& send) {
  CStringLib* set = libraries.ForLibType(kind);
  std::string packet;
  // The null test comes first, so nothing is composed without a library. Whether the set holds the
  // entry is not tested: the request goes out either way.
  if (!set || composer.ComposeRemoveLibraryWord(composer.SessionUserId(), kind, entry, packet) == 0) return false;
  send(std::move(packet));
  set->Remove(std::string(entry));
  return true;
}
