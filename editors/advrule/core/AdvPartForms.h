// The seven part editors of an advanced rule as configurations of one panel: each has one or two boxes, a box
// being a control mode chosen by radios and an allowed and a blocked list that go with it. The tables give
// every editor's template, texts and control ids and the questions its OK asks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

enum class AdvPart { kIp, kPort, kKeyWord, kFileDown, kFileUp, kSendMail, kReceiveMail };

// What a list holds, and so how its entries read and which value dialog adds to it.
enum class PartListKind { kAddresses, kAddressRanges, kPorts, kPortRanges, kSiteWords, kExtensions, kMailDomains };

// The modes: 0 no filtering, 1 only what the allowed list holds passes, 2 what the blocked list holds is blocked.
inline constexpr int32_t kModeCount = 3;

struct PartListForm {
  PartListKind kind;
  uint32_t groupTextId;
  int listId;
  int addId;
  int deleteId;
  uint32_t addTextId;
  uint32_t deleteTextId;
};

struct PartBoxForm {
  uint32_t groupTextId;  // the group box of the radios
  // The radio of each mode; 0: the mode has none.
  std::array<int, kModeCount> radioIds;
  std::array<uint32_t, kModeCount> radioTextIds;
  PartListForm allowed;
  bool hasBlocked;
  PartListForm blocked;
  // The question OK asks in mode 1 with an empty allowed list; 0: none.
  uint32_t okQuestion;
};

struct PartEditorForm {
  int templateId;
  uint32_t captionId;
  uint32_t noteId;  // 0: no note
  int okId;
  int cancelId;
  std::span<const PartBoxForm> boxes;  // in their order on the dialog
  std::span<const size_t> okOrder;     // the boxes whose question OK asks, in the order it asks them
};

const PartEditorForm& PartEditorFormOf(AdvPart part);

// The mode an editor opens in: the stored mode when it has a radio, else 0 (stored at once).
int32_t OpeningMode(const PartBoxForm& box, int32_t stored);
// Whether a list and its buttons are usable in a mode: the allowed list in mode 1, the blocked list in mode 2.
inline bool ListEnabled(int32_t mode, bool allowedList) { return mode == (allowedList ? 1 : 2); }
