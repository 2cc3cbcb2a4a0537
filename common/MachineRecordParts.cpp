/*
 * Moves the carried parts of a received record into a held one and reports which visible values
 * differed.
 */
#include "common/MachineRecordParts.h"

#include <cstring>

#include "common/MachineControl.h"
#include "common/ModelText.h"

RecordChange TakeCarriedParts(CMachineItem& held, const CMachineItem& record, uint32_t carried) {
  RecordChange change;
  if (carried == kRecordWhole) {
    // Compared before CopyFrom, after which the two records would no longer differ.
    change.identity = held.IdentityChanged(record);
    change.online = held.OnlineChanged(record);
    held.CopyFrom(record);
    return change;
  }
  if (carried & kRecordAddress) held.m_dwIp = record.m_dwIp;
  if ((carried & kRecordMac) && std::memcmp(held.m_mac, record.m_mac, sizeof held.m_mac) != 0) {
    // The store's MAC index does not follow; the caller has to update it.
    held.SetMac(record.m_mac);
    change.identity = true;
  }
  if ((carried & kRecordMachineName) && !EqualsNoCase(held.GetMachineName(), record.GetMachineName())) {
    change.identity = true;
  }
  // Stored even if only the case differs: "pc-1" becomes "PC-1" without counting as an identity
  // change.
  if (carried & kRecordMachineName) held.SetMachineName(record.GetMachineName());
  if (carried & kRecordGroup) held.m_nGroup = record.m_nGroup;
  if (carried & kRecordPresence) {
    held.m_nDeleted = record.m_nDeleted;
    held.m_nRetired = record.m_nRetired;
  }
  return change;
}
