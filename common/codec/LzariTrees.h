// The match trees' deletion, which the encoder's loop inlines.
#pragma once

#include "common/codec/Lzari.h"

// Inlined into the encoder's loop: most deletions end at their first checks, and a call there cost about 2%.
[[gnu::always_inline]] inline void CLzari::DeleteNode(int p) {
  if (m_dad[p] == NIL) return;
  int q;
  if (m_child[p][1] == NIL) {
    q = m_child[p][0];
  } else if (m_child[p][0] == NIL) {
    q = m_child[p][1];
  } else {
    q = m_child[p][0];
    if (m_child[q][1] != NIL) {
      do {
        q = m_child[q][1];
      } while (m_child[q][1] != NIL);
      m_child[m_dad[q]][1] = m_child[q][0];
      m_dad[m_child[q][0]] = m_dad[q];
      m_child[q][0] = m_child[p][0];
      m_dad[m_child[p][0]] = static_cast<uint16_t>(q);
    }
    m_child[q][1] = m_child[p][1];
    m_dad[m_child[p][1]] = static_cast<uint16_t>(q);
  }
  m_dad[q] = m_dad[p];
  uint16_t* parent = m_child[m_dad[p]];
  parent[parent[1] == p ? 1 : 0] = static_cast<uint16_t>(q);
  m_dad[p] = NIL;
}
