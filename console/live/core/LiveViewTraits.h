// What sets the six real-time log views apart: the record kind, the caption, the columns, where the decoded
// texts go and which body texts fill which column. Window-free.
#pragma once

#include <cstdint>
#include <vector>

#include "link/RecordText.h"

// A column of a column-tree window: its title's string id, its width and its alignment.
struct TreeColumn {
  uint32_t title;  // string id
  int width;
  int alignment = 0;  // CColumnTreeModel::kAlignLeft, kAlignRight or kAlignCenter
};

// Where one layout puts the decoded texts (-1: not shown). Source and destination IP are columns 1 and 2.
struct LiveRowLayout {
  int service;
  int protocol;
  int action;
  int dstPort;
  int srcPort;
  int srcMac;
  int dstMac;
};

// One column filled from the body: the first text when it is not empty, else the fallbacks joined.
struct LiveColumnFill {
  int column;
  BodyText text;
  std::vector<BodyText> fallback = {};
};

struct LiveViewTraits {
  uint32_t kind;
  uint32_t caption;  // string id of the frame's caption
  std::vector<TreeColumn> columns;
  LiveRowLayout layout;
  std::vector<LiveColumnFill> fills;
  int pageColumn = -1;               // the column whose page the context menu opens
  bool routesChatBehaviour = false;  // chat behaviour services go to the behaviour view

  static const LiveViewTraits& Web();
  static const LiveViewTraits& Chat();
  static const LiveViewTraits& QQ();
  static const LiveViewTraits& Game();
  static const LiveViewTraits& UpDown();
  static const LiveViewTraits& Mail();
};
