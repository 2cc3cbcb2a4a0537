// Builds packets: compresses and scrambles a serialised field list behind its header, and composes every
// request that the console sends. Each edit request it composes is marked in its local edits, so that replies
// built before the server had it cannot undo it. One per link; safe to use from several threads at once.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "link/FieldList.h"
#include "link/LocalEdits.h"

class CLzari;
class CXmlElement;

// Hands one whole packet to the command link (a test hands it to its capture).
using PacketSender = std::function<void(std::string packet)>;

class CRequestComposer {
 public:
  CRequestComposer();
  ~CRequestComposer();
  CRequestComposer(const CRequestComposer&) = delete;
  CRequestComposer& operator=(const CRequestComposer&) = delete;

  // The edits composed so far against the replies built before them; the command link numbers its requests
  // and replies here.
  CLocalEdits& Edits() { return m_edits; }

  // body holds the serialised text on entry and the whole packet on return. Time 0 stamps the local time of
  // sending. Returns the packet length, or 0 (body cleared) when the body cannot be coded or would be longer
  // than a receiver accepts.
  size_t BuildPacket(std::string& body, uint32_t type, uint32_t service, uint32_t account1, uint32_t account2,
                     uint32_t ip, const uint8_t* mac, uint32_t flags, uint64_t time);
  // SerializeFields, then BuildPacket. With the header words left at 0 this is the editors' direct pack; the
  // direct packs of edits (requests 71, 272, 273) mark what they set.
  size_t PackMessage(const FieldList& list, std::string& out, uint32_t type, uint32_t service = 0,
                     uint32_t account1 = 0, uint32_t account2 = 0, uint32_t ip = 0, const uint8_t* mac = nullptr,
                     uint32_t flags = 0, uint64_t time = 0);

  // Written when the login reply arrives; carried by the session commands.
  uint32_t SessionUserId() const { return m_sessionUserId.load(std::memory_order_relaxed); }
  void SetSessionUserId(uint32_t id) { m_sessionUserId.store(id, std::memory_order_relaxed); }

  // Request builders. Each leaves the packet in out and returns its length (0 on failure). "id" is the id
  // argument of an ordinary request's header: the logged-in console user's id.
  size_t ComposeLogin(const CXmlElement& rights, std::string_view versions, std::string& out);
  size_t ComposeCommand(uint32_t type, uint32_t id, std::string& out);
  size_t ComposeSessionCommand(uint32_t type, std::string& out);

  size_t ComposeAddMachine(uint32_t id, uint32_t ip, std::u16string_view mac, std::u16string_view host, int32_t gid,
                           std::string& out);
  // movedFrom: the address the machine has just left (a change of its address), 0 when it kept it.
  size_t ComposeModifyMachine(uint32_t id, int32_t rtype, uint32_t ip, uint32_t bip, std::u16string_view mac,
                              std::string_view host, std::string_view uhost, std::string& out, uint32_t movedFrom = 0);
  size_t ComposeDeleteMachine(uint32_t id, uint32_t ip, std::u16string_view mac, std::string& out);
  size_t ComposeGetMachineList(uint32_t id, std::string& out);
  size_t ComposeGetOnlineList(uint32_t id, std::string& out);
  size_t ComposeGetNoBlockIps(uint32_t id, std::string& out);
  size_t ComposeAddNoBlockIp(uint32_t id, uint32_t ip, std::string& out);
  size_t ComposeRemoveNoBlockIp(uint32_t id, uint32_t ip, std::string& out);
  size_t ComposeGetGroupList(uint32_t id, std::string& out);
  size_t ComposeGetGlobalRule(uint32_t id, std::string& out);
  size_t ComposeGetGroupRules(uint32_t id, std::string& out);
  size_t ComposeAddGroup(uint32_t id, std::u16string_view gname, std::string& out);
  size_t ComposeDeleteGroup(uint32_t id, int32_t gid, std::string& out);
  size_t ComposeRenameGroup(uint32_t id, int32_t gid, std::u16string_view gname, std::string& out);
  // ip is the dotted text as the tree shows it.
  size_t ComposeMoveMachine(uint32_t id, std::u16string_view ip, std::u16string_view mac, int32_t fgid, int32_t tgid,
                            std::string& out);
  size_t ComposeDeleteGroupMachines(uint32_t id, int32_t gid, std::string& out);
  size_t ComposeContentFilterRule(uint32_t id, int32_t gid, const CXmlElement& element, std::string& out);
  size_t ComposeAddIpRange(uint32_t id, uint32_t stip, uint32_t eip, int32_t gid, std::string& out);
  // rid goes out in dotted form, the bytes of its little-endian value in order: -1 is "255.255.255.255".
  size_t ComposeSimpleRule(uint32_t id, int32_t rtype, int32_t rid, int64_t rvalue, std::string& out);
  size_t ComposeAdvancedRule(uint32_t id, int32_t rtype, int32_t rid, const CXmlElement& element, std::string& out);
  size_t ComposeLibrariesLoaded(uint32_t id, std::string& out);
  size_t ComposeEventRegistration(uint32_t id, std::string& out);
  size_t ComposeGetLibrary(uint32_t id, int32_t libtype, std::string& out);
  size_t ComposeAddLibraryWord(uint32_t id, int32_t libtype, std::string_view kvalue, std::string& out);
  size_t ComposeRemoveLibraryWord(uint32_t id, int32_t libtype, std::string_view kvalue, std::string& out);
  size_t ComposeSettingsXml(const CXmlElement& element, uint32_t id, std::string& out);
  size_t ComposeExportSettings(uint32_t id, std::u16string_view path, std::string& out);
  size_t ComposeImportSettings(uint32_t id, std::u16string_view path, std::string& out);

 private:
  size_t PackOrdinary(const FieldList& list, uint32_t type, uint32_t id, std::string& out);
  // Marks the edit of a composed packet (length not 0); returns the length.
  size_t Marked(const std::string& packet, size_t length, EditedPart part, int64_t target);
  void MarkDirectPack(uint32_t type, const FieldList& list, const std::string& packet);

  std::mutex m_coderLock;  // held while the coder runs
  std::unique_ptr<CLzari> m_lzari;
  std::atomic<uint32_t> m_sessionUserId{0};
  CLocalEdits m_edits;
};
