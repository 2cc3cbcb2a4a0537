// The content-filter editor without its window: which category a filter kind edits and under which caption,
// a group's category looked up by its keys, the action bits of the option byte, and OK's copy of the shown
// category into every checked group, each sent as request 139 with the category's "CS" element.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/ContentFilterManager.h"
#include "editors/kit/core/MachineBatch.h"

class CMachineManager;
class CRequestComposer;

// A kind outside 0..9 edits category 0.
int32_t FilterCategoryOf(int32_t kind);
// Strings 271, 356-359 and 273-276 by kind 0..8; 271 for every other kind.
uint32_t FilterCaptionId(int32_t kind);

// The category of kind in the rule set of group (an index outside 0..99 is group 0); null while the store has
// no groups.
CContentFilterManager::Category* GetFilterCategory(CMachineManager& store, int32_t kind, int32_t group);

// option with bit 3 from alarm and bit 0 from block; its other bits kept.
uint8_t ApplyFilterActions(uint8_t option, bool alarm, bool block);

// Each checked group in order: unless it is the shown group, its category of kind takes the shown category's
// option byte and words; then the category goes out as request 139 (gid, "CS" element) with the session user
// id. Returns the number of requests sent.
size_t SetGroupContentFilters(CMachineManager& store, CRequestComposer& composer, const PacketSender& send,
                              int32_t kind, int32_t shownGroup, const std::vector<int32_t>& groups);
