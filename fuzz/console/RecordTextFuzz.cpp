// A live record of any shape: the first 46 bytes are its header, the rest its body of key:value pairs. Every
// record kind decodes it, and the alarm line is made of it.
#include <cstdint>
#include <cstring>

#include "link/PacketParser.h"
#include "link/RecordText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint8_t headerBytes[kPacketHeaderSize] = {};
  const size_t headerSize = size < kPacketHeaderSize ? size : kPacketHeaderSize;
  std::memcpy(headerBytes, data, headerSize);
  const PacketHeader header = PacketHeader::Read(headerBytes);
  FieldList fields;
  CPacketParser::ParseBody(reinterpret_cast<const char*>(data + headerSize), size - headerSize, fields);
  for (uint32_t kind : {kRecordWeb, kRecordMail, kRecordChat, kRecordQQ, kRecordGame, kRecordFile, kRecordAlarm}) {
    RecordTexts texts;
    if (DecodeRecordBody(kind, header, fields, texts) && !texts.hasTp && !texts.decoded.time.empty()) __builtin_trap();
  }
  const std::u16string line = FormatAlarmLine(header, fields);
  if (line.size() < 21) __builtin_trap();  // at least the time and its space
  return 0;
}
