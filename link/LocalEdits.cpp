/*
 * Keeps count of requests, replies and the newest edit of each target. Mark runs when an edit is
 * composed; Sent later recognises the packet by the hash of its bytes and gives the edit its final
 * number. Arrive matches a reply to the oldest waiting request it can answer, and Predates
 * compares that number with the edit's mark. One mutex guards all of this state.
 */
#include "link/LocalEdits.h"

#include <algorithm>
#include <functional>

#include "link/MessageTypes.h"
#include "link/PacketHeader.h"

namespace {

// The requests that the server answers on the command link, and how: any number of parts (0: none), then one
// of the last replies. Every other request has no answer (the edits, the service commands).
struct AnswerOf {
  uint32_t request;
  uint32_t part;
  // An unused second place holds 0, which IsLast never accepts as a reply.
  uint32_t last[2];
};
constexpr AnswerOf kAnswers[] = {
    {MSG_LOGIN, 0, {MSG_LOGIN_OK, MSG_LOGIN_REFUSED}},
    {MSG_GET_SETTINGS, 0, {MSG_SETTINGS, 0}},
    {MSG_GET_USERS, 0, {MSG_USERS, 0}},
    {MSG_GET_PORT_DEFINE, 0, {MSG_PORT_DEFINE, 0}},
    {MSG_GET_ACCOUNTS, 0, {MSG_ACCOUNTS, 0}},
    {MSG_GET_GLOBAL_RULE, 0, {MSG_GLOBAL_RULE, 0}},
    {MSG_GET_GROUP_RULES, MSG_GROUP_RULE, {MSG_GROUP_RULES_END, 0}},
    {MSG_GET_ALLOWED_IPS, 0, {MSG_ALLOWED_IPS, 0}},
    {MSG_GET_IDLE_RANGES, 0, {MSG_IDLE_RANGES, 0}},
    {MSG_GET_MACHINE_LIST, MSG_MACHINE_LIST_PART, {MSG_MACHINE_LIST_LAST, 0}},
    {MSG_GET_LIBRARY, 0, {MSG_LIBRARY, MSG_LIBRARY_FAILED}},
    {MSG_GET_ONLINE_LIST, MSG_ONLINE_UPDATE, {MSG_ONLINE_LIST, 0}},
    {MSG_GET_GROUP_LIST, 0, {MSG_GROUP_LIST, 0}},
};

const AnswerOf* FindAnswer(uint32_t request) {
  for (const AnswerOf& answer : kAnswers) {
    if (answer.request == request) return &answer;
  }
  return nullptr;
}

bool IsLast(const AnswerOf& answer, uint32_t reply) {
  return reply != 0 && (answer.last[0] == reply || answer.last[1] == reply);
}

size_t HashOf(std::string_view packet) { return std::hash<std::string_view>{}(packet); }

}  // namespace

uint64_t CLocalEdits::Sent(std::string_view packet) {
  const uint32_t type = packet.size() >= kPacketHeaderSize
                            ? PacketHeader::Read(reinterpret_cast<const uint8_t*>(packet.data())).m_dwType
                            : 0;
  std::lock_guard<std::mutex> hold(m_mutex);
  const uint64_t number = ++m_sent;
  if (FindAnswer(type)) m_unanswered.push_back({number, type});
  if (m_composed.empty()) return number;
  const size_t hash = HashOf(packet);
  const auto composed =
      std::find_if(m_composed.begin(), m_composed.end(), [hash](const Composed& entry) { return entry.hash == hash; });
  if (composed != m_composed.end()) {
    // Composed after request 7, an edit is marked 8. If a poll goes out first as 8, the edit is
    // sent as 9 and its mark rises to 9, so the poll's answer counts as older.
    for (const Key& key : composed->keys) Raise(key, number);
    m_lastEdit = number;
    m_composed.erase(composed);
  }
  return number;
}

void CLocalEdits::Reconnected() {
  std::lock_guard<std::mutex> hold(m_mutex);
  // The counters and marks stay, so numbers go on rising across connections.
  m_unanswered.clear();
}

uint64_t CLocalEdits::Arrive(uint32_t type) {
  std::lock_guard<std::mutex> hold(m_mutex);
  for (auto request = m_unanswered.begin(); request != m_unanswered.end(); ++request) {
    // Never null, because Sent queues only types that FindAnswer knows.
    const AnswerOf& answer = *FindAnswer(request->type);
    const uint64_t number = request->number;
    if (IsLast(answer, type)) {
      // The requests before it have been read too, whether the server answered them or not.
      m_unanswered.erase(m_unanswered.begin(), request + 1);
      // A part may already have answered a later request, so the maximum keeps this from going
      // back.
      m_answered = std::max(m_answered, number);
      return number;
    }
    // The request stays in the queue, as more parts or the last reply are still to come.
    if (answer.part != 0 && answer.part == type) {
      m_answered = std::max(m_answered, number);
      return number;
    }
  }
  return m_sent;
}

void CLocalEdits::Mark(std::string_view packet, EditedPart part, int64_t target) {
  const size_t hash = HashOf(packet);
  std::lock_guard<std::mutex> hold(m_mutex);
  // Until it is sent the edit is newer than anything that has arrived.
  Raise({part, target}, m_sent + 1);
  // Marks of one packet share an entry only when they follow each other directly.
  if (m_composed.empty() || m_composed.back().hash != hash) {
    // The dropped packet's marks keep the provisional number they got above.
    if (m_composed.size() == kMaxComposed) m_composed.pop_front();
    m_composed.push_back({hash, {}});
  }
  m_composed.back().keys.emplace_back(part, target);
}

// The caller holds m_mutex. A new key starts at 0, and a mark never goes down.
void CLocalEdits::Raise(const Key& key, uint64_t number) {
  uint64_t& mark = m_marks[key];
  mark = std::max(mark, number);
}

bool CLocalEdits::Predates(uint64_t reply, EditedPart part, int64_t target) const {
  std::lock_guard<std::mutex> hold(m_mutex);
  uint64_t newest = 0;  // no request has number 0
  // With group 3 marked 5 and every target marked 9, reply 7 about group 3 is too old. A reply
  // numbered 9 is not.
  for (const int64_t key : {target, kEveryTarget}) {
    const auto mark = m_marks.find({part, key});
    if (mark != m_marks.end()) newest = std::max(newest, mark->second);
  }
  return reply < newest;
}

bool CLocalEdits::HasUnansweredEdit() const {
  std::lock_guard<std::mutex> hold(m_mutex);
  // Edits get no answer of their own: edit 9 counts as read once request 10 is answered.
  return m_lastEdit > m_answered;
}
