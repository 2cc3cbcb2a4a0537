// What the reply dispatcher asks of the windows: the machine tree view, the statistics view and the main
// window. The console's windows implement it; tests use a fake. Every call comes on the UI thread.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/MachineRecordParts.h"

class CMachineItem;
class CMachineManager;

class IReplyViews {
 public:
  // The policy store, or null while there is none (replies are then ignored).
  virtual CMachineManager* GetMachineManager() = 0;
  // Before the store is emptied for a new login: the tree and the log views drop every item.
  virtual void ClearViews() = 0;
  // One machine record of replies 19, 41 and 49: the view applies it to the store
  // (CMachineManager::ApplyMachineRecord) and shows what that did. record is valid during the call only.
  virtual void OnMachineRecord(const CMachineItem& record, uint32_t carried) = 0;
  // A machine that the store holds now gets its item under the group's item (group 0's when the group has
  // none); a machine the tree already shows keeps one item. The root's count follows at UpdateRootText, which
  // the caller makes after its last insertion.
  virtual void InsertMachineItem(const CMachineItem& machine, int32_t group) = 0;
  // Group 0 opened in the tree and the log views.
  virtual void ExpandDefaultGroup() = 0;
  // End of the group rules: the tree and the log views rebuilt, the event link given the user id and
  // connected (it registers with request 4384 once connected).
  virtual void OnLoggedIn() = 0;
  // name is narrow (ANSI) text, idText the group index in decimal.
  virtual void OnGroupAdded(std::string_view name, std::string_view idText) = 0;
  virtual void OnGroupDeleted(int32_t group) = 0;
  // Whether the tree has an item for the group.
  virtual bool FindGroupItem(int32_t group) = 0;
  virtual void UpdateRootText() = 0;
  // The statistics view's rows recomputed from the store.
  virtual void RefreshGroups() = 0;
  virtual void RefreshMachines() = 0;
  // The tree view's timers 100 (online list) and 101 (group list).
  virtual void SetTimer(uint32_t id, int milliseconds) = 0;
  // The whole tree repainted.
  virtual void Invalidate() = 0;
  // Posts command 32964 to the tree view, which starts a new login.
  virtual void PostConnectCommand() = 0;
  // A modal box with an OK button; text is shown as plain text, never as rich text.
  virtual void ShowMessage(std::u16string_view text) = 0;

 protected:
  ~IReplyViews() = default;
};
