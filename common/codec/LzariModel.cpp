// The start of a run's symbol model, copied from the one every run starts from.
#include "common/codec/Lzari.h"

#include <cstddef>
#include <cstring>

#include "common/codec/LzariModel.h"

// The decoder never maps characters to symbols.
void CLzari::StartModel(bool encoder) {
  std::memcpy(&m_model, &Tables::kFreshModel, encoder ? sizeof m_model : offsetof(Model, charToSym));
  m_firstOfFreq[1] = 1;
}
