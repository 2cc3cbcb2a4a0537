// The service boxes of the eight query dialogs: the bits of the 64-bit service mask (the record filter's) that
// each box sets, the boxes checked when a dialog opens, and the dialogs' fixed sets. The mask of a start is built
// from the ids of the boxes checked then.
#pragma once

#include <cstdint>
#include <set>
#include <span>

enum class QueryKind : uint8_t { kLog, kChat, kMail, kFtp, kHttp, kWebPage, kWarn, kFlux };

struct ServiceBox {
  int controlId;
  uint64_t bits;
  bool checkedAtOpen = false;
  // Checked when box 1089 is checked (the log and chat queries).
  bool checkedWithSpecify = false;
  // The alarm query's sections: 0 system, 1 content filters, 2 bandwidth.
  int section = 0;
};

struct QueryServices {
  std::span<const ServiceBox> boxes;
  // With box 1089 (the log and chat queries): the set taken while it is unchecked, the boxes not read.
  bool hasSpecifyBox = false;
  uint64_t unspecified = 0;
  // Box 1104 sets bit 62 (only blocked records).
  bool hasOnlyBlockedBox = false;
  // Bits 12 to 15, the four protocols, join the boxes' bits.
  bool protocols = false;
  // The full-page query's mask, which it has no boxes for.
  uint64_t fixed = 0;
};

namespace query_box {
inline constexpr int kSpecify = 1089;
inline constexpr int kOnlyBlocked = 1104;
}  // namespace query_box

const QueryServices& ServicesOf(QueryKind kind);

// The service mask of a start: the dialog's boxes as checked (ids in checked), without bit 63, which the
// condition builder decides.
uint64_t ServiceMask(QueryKind kind, const std::set<int>& checked);
