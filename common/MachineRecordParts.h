// The parts of a machine record that a reply carries, and how a held record takes them.
#pragma once

#include <cstdint>

class CMachineItem;

// The parts of a machine record that a reply carried. The online lists carry whole records; a machine
// information reply carries only its address, MAC, machine name and group, and says that the machine exists.
enum MachineRecordPart : uint32_t {
  kRecordAddress = 1u << 0,
  kRecordMac = 1u << 1,
  kRecordMachineName = 1u << 2,
  kRecordGroup = 1u << 3,
  kRecordPresence = 1u << 4,   // the deleted and retired flags
  kRecordWhole = 0xFFFFFFFFu,  // every field, the online flag and the own rule set's figures and masks too
};

// What taking a record's carried parts changed of what the tree shows.
struct RecordChange {
  bool identity = false;  // machine name, mark name or MAC
  bool online = false;
};

// held takes the parts of record named in carried (all of CMachineItem::CopyFrom for kRecordWhole); the rule
// set pointers stay. A part that was not carried keeps its value.
RecordChange TakeCarriedParts(CMachineItem& held, const CMachineItem& record, uint32_t carried);
