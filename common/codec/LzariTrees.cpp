// The match trees: one binary tree of the ring's strings for each first byte, searched for the longest match.
#include "common/codec/Lzari.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

void CLzari::InitTree() {
  m_child[NIL][0] = m_child[NIL][1] = NIL;
  for (int i = N + 1; i <= N + 256; ++i) m_child[i][1] = NIL;
  for (int i = 0; i < N; ++i) m_dad[i] = NIL;
}

// m_child[p][0] in the low half, m_child[p][1] in the high half.
inline uint32_t CLzari::ChildrenOf(int p) const {
  uint16_t pair[2];
  std::memcpy(pair, m_child[p], sizeof pair);
  return pair[0] | static_cast<uint32_t>(pair[1]) << 16;
}

namespace {

// 16 bytes of a string, as two words in memory order.
struct Window {
  uint64_t first;
  uint64_t second;
};

inline Window WindowAt(const uint8_t* at) {
  Window window;
  std::memcpy(&window.first, at, 8);
  std::memcpy(&window.second, at + 8, 8);
  return window;
}

// Words compared as numbers in the order of their bytes in memory.
inline uint64_t Ordered(uint64_t word) {
  if constexpr (std::endian::native == std::endian::little) return __builtin_bswap64(word);
  return word;
}
// The number of leading bytes two different words share in memory order, from their nonzero difference.
inline int SharedBytes(uint64_t differ) {
  if constexpr (std::endian::native == std::endian::little) return std::countr_zero(differ) / 8;
  return std::countl_zero(differ) / 8;
}

// The selections of the walk down a tree, each group by conditional moves after one comparison: the walk turns
// either way by chance, and GCC makes such selections into branches even when told so, which are then
// mispredicted half the time.

// With d == 0: d = d2 and i = i2.
inline void TakeSecondIfZero(uint64_t& d, uint32_t& i, uint64_t d2, uint32_t i2) {
#if defined(__GNUC__) && defined(__x86_64__)
  asm("test %[d], %[d]\n\tcmovz %[d2], %[d]\n\tcmovz %[i2], %[i]"
      : [d] "+&r"(d), [i] "+r"(i)
      : [d2] "r"(d2), [i2] "r"(i2)
      : "cc");
#else
  const bool zero = d == 0;
  d = zero ? d2 : d;
  i = zero ? i2 : i;
#endif
}

// With the key above the node, both 128-bit numbers of a high and a low word: below = i and next = right;
// otherwise above = i and next = left. Returns whether it turned right. One subtraction with borrow orders both
// words at once, so that the turn waits on the node's bytes only for it.
inline bool Turn(uint64_t keyHigh, uint64_t keyLow, uint64_t nodeHigh, uint64_t nodeLow, uint32_t i, uint32_t& below,
                 uint32_t& above, uint64_t& next, uint64_t left, uint64_t right) {
#if defined(__GNUC__) && defined(__x86_64__) && defined(__GCC_ASM_FLAG_OUTPUTS__)
  bool turnRight;
  next = left;
  asm("cmp %[keyLow], %[nodeLow]\n\tsbb %[keyHigh], %[nodeHigh]\n\t"
      "cmovc %[i], %[below]\n\tcmovnc %[i], %[above]\n\tcmovc %[right], %[next]"
      : [nodeHigh] "+&r"(nodeHigh), [below] "+r"(below), [above] "+r"(above), [next] "+r"(next), "=@ccc"(turnRight)
      : [nodeLow] "r"(nodeLow), [keyLow] "r"(keyLow), [keyHigh] "r"(keyHigh), [i] "r"(i), [right] "r"(right));
  return turnRight;
#else
  const bool turnRight = keyHigh != nodeHigh ? keyHigh > nodeHigh : keyLow > nodeLow;
  below = turnRight ? i : below;
  above = turnRight ? above : i;
  next = turnRight ? right : left;
  return turnRight;
#endif
}

}  // namespace

// Inserts the F-byte string at r into its tree; with kMatch, leaves the longest match (the nearest among equally
// long ones on the way down) in m_matchPosition / m_matchLength, which only the last insertion before a symbol
// is coded needs. A full-length match replaces the older node (and is left as the match either way). The nodes
// last passed on either side are the string's neighbours, kept for the next insertion.
// Each tree is ordered by its strings, so every string below a node shares with the key at least the shorter
// of the prefixes the key shares with the nearest nodes passed on either side; those bytes are not compared
// again. 16 bytes are compared at once, from the bound known two nodes earlier, so that reading them need not
// wait for the two comparisons before (a bound one node old left each node's read waiting on the count of shared
// bytes at the node before); which way the walk turns is selected, not branched on, as it cannot be
// foretold.
template <bool kMatch>
void CLzari::InsertNode(int r) {
  const uint8_t* key = &m_textBuf[r];
  uint64_t p = N + 1 + key[0];
  // The bytes shared with the nodes last passed on either side, over 12 bits of the node.
  uint32_t sharedBelow = 1 << 12;
  uint32_t sharedAbove = 1 << 12;
  uint32_t from = 1;
  uint32_t pending = 1;  // the bound for the node after next
  // The nodes' strings from the bound on: each node's bytes are then read by its index alone.
  const uint8_t* nodeText = m_textBuf + from;
  // The match length above the position's complement, so that one maximum picks the longest and nearest.
  uint32_t best = THRESHOLD << 12 | (N - 1);
  const uint32_t complement = ~static_cast<uint32_t>(r);
  m_child[r][0] = m_child[r][1] = NIL;
  uint64_t next = m_child[p][1];
  bool right = true;
  while (next != NIL) {
    p = next;
    const uint32_t children = ChildrenOf(static_cast<int>(p));
    const Window keyWindow = WindowAt(key + from);
    // Each word by one read from the base and the index (and a displacement), with no addition before it; a
    // second base for the second word cost a register that the walk then had to keep on the stack.
    Window window;
    std::memcpy(&window.first, nodeText + p, 8);
    std::memcpy(&window.second, nodeText + p + 8, 8);
    uint64_t keyHigh = Ordered(keyWindow.first);
    uint64_t keyLow = Ordered(keyWindow.second);
    uint64_t nodeHigh = Ordered(window.first);
    uint64_t nodeLow = Ordered(window.second);
    uint64_t differ = keyWindow.first ^ window.first;
    uint32_t i = from;
    TakeSecondIfZero(differ, i, keyWindow.second ^ window.second, from + 8);
    if (differ == 0) {
      // Rare: the strings agree on all 16 bytes read.
      uint64_t a = 0;
      uint64_t b = 0;
      for (i += 8; i < F; i += 8) {
        std::memcpy(&a, key + i, 8);
        std::memcpy(&b, &m_textBuf[p + i], 8);
        if (a != b) break;
      }
      if (i >= F) return ReplaceNode(r, static_cast<int>(p));
      differ = a ^ b;
      keyHigh = Ordered(a);
      nodeHigh = Ordered(b);
      keyLow = nodeLow = 0;
    }
    i += SharedBytes(differ);
    if (i >= F) return ReplaceNode(r, static_cast<int>(p));
    from = pending;
    pending = std::min(sharedBelow, sharedAbove) >> 12;
    nodeText = m_textBuf + from;
    right = Turn(keyHigh, keyLow, nodeHigh, nodeLow, i << 12 | static_cast<uint32_t>(p), sharedBelow, sharedAbove, next,
                 children & 0xFFFFu, children >> 16);
    if constexpr (kMatch) best = std::max(best, i << 12 | ((static_cast<uint32_t>(p) + complement) & (N - 1)));
  }
  m_child[p][right ? 1 : 0] = static_cast<uint16_t>(r);
  m_dad[r] = static_cast<uint16_t>(p);
  m_below = sharedBelow;
  m_above = sharedAbove;
  if constexpr (kMatch) {
    m_matchLength = best >> 12 > THRESHOLD ? static_cast<int>(best >> 12) : 0;
    m_matchPosition = static_cast<int>((N - 1) - (best & (N - 1)));
  }
}

// The nearest node above x that has x in its subtree on the side opposite kSide: where x has no child on side
// kSide, its neighbour on that side. A tree's head (above NIL) where there is none.
template <int kSide>
inline int CLzari::NextUp(int x) const {
  int up = m_dad[x];
  while (up < N && m_child[up][kSide] == x) {
    x = up;
    up = m_dad[x];
  }
  return up;
}

// The string at r goes between the neighbours of the string before it, one byte on, where that is where a walk
// from the root would put it. Each neighbour that shared at least two bytes with the string before shares one
// fewer with this one and stays on its side; if no node stands between the two in the tree, one of them has no
// child towards the other, and that place is the string's. The encoder inserts every string one byte after the
// one before, each after a walk from the root or through here.
bool CLzari::InsertBetweenNeighbours(int r) {
  if (std::min(m_below, m_above) < 2u << 12) return false;
  const int below = static_cast<int>((m_below + 1) & (N - 1));
  const int above = static_cast<int>((m_above + 1) & (N - 1));
  // Either may have been deleted or replaced since: such a node has no parent and is no one's, so the way up
  // below never reaches the other.
  int parent;
  int side;
  if (m_child[below][1] == NIL) {
    if (NextUp<1>(below) != above) return false;
    parent = below;
    side = 1;
  } else {
    if (m_child[above][0] != NIL || NextUp<0>(above) != below) return false;
    parent = above;
    side = 0;
  }
  m_child[r][0] = m_child[r][1] = NIL;
  m_child[parent][side] = static_cast<uint16_t>(r);
  m_dad[r] = static_cast<uint16_t>(parent);
  m_below = ((m_below & ~uint32_t{N - 1}) - (1u << 12)) | static_cast<uint32_t>(below);
  m_above = ((m_above & ~uint32_t{N - 1}) - (1u << 12)) | static_cast<uint32_t>(above);
  return true;
}

// The node r takes the place of p, whose string equals its own in all F bytes; r's match is p in full. The next
// string's neighbours are then not known.
void CLzari::ReplaceNode(int r, int p) {
  m_below = m_above = 0;
  m_matchLength = F;
  m_matchPosition = (r - p) & (N - 1);
  m_dad[r] = m_dad[p];
  m_child[r][0] = m_child[p][0];
  m_child[r][1] = m_child[p][1];
  m_dad[m_child[p][0]] = static_cast<uint16_t>(r);
  m_dad[m_child[p][1]] = static_cast<uint16_t>(r);
  uint16_t* parent = m_child[m_dad[p]];
  parent[parent[1] == p ? 1 : 0] = static_cast<uint16_t>(r);
  m_dad[p] = NIL;
}

template void CLzari::InsertNode<false>(int);
template void CLzari::InsertNode<true>(int);
