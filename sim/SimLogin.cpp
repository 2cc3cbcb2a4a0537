/*
 * Turns the name and digest a client sends, bare or inside an XML field, into the stored user
 * record, or null as soon as one check fails.
 */
#include "sim/SimLogin.h"

#include <string_view>

#include "common/PurViewManager.h"
#include "common/UserManager.h"
#include "common/XMLparse/XmlElement.h"
#include "sim/SimData.h"

namespace {

// Digests are compared without an early exit.
bool SameDigest(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char difference = 0;
  // Differing bits gather and are never cleared: 0x41 against 0x43 leaves 0x02, whatever equal
  // bytes follow.
  for (size_t i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  return difference == 0;
}

}  // namespace

std::shared_ptr<CPurViewManager> CheckLogin(const FieldList& request, const CUserManager& users,
                                            bool fromServerMachine) {
  const std::string* xml = FindField("xml", request);
  const auto element = xml ? XmlParseBytes(xml->data(), xml->size()) : nullptr;
  CPurViewManager claimed;
  if (!element || !claimed.FromXml(element.get())) return nullptr;
  // Only the claimed name and digest go on; other rights in the request are dropped, since the
  // caller gets the stored record.
  return CheckUser(claimed.GetUserName(), claimed.GetPassword(), users, fromServerMachine);
}

std::shared_ptr<CPurViewManager> CheckUser(std::string_view name, std::string_view digest, const CUserManager& users,
                                           bool fromServerMachine) {
  std::shared_ptr<CPurViewManager> stored;
  // The lookup must come before the comparison, which dereferences the record it fills in.
  if (name.empty() || !users.FindByName(name, stored) || !SameDigest(digest, stored->GetPassword())) return nullptr;
  if (stored->GetPassword() == PasswordDigest("") && !fromServerMachine) return nullptr;
  return stored;
}
