/*
 * Holds one process-wide messenger whose flag pairs the library's start with its shutdown. Send
 * does not look at the flag, so calling Init first is up to the caller.
 */
#include "console/session/NoteMessenger.h"

#include <string>

#include "platform/Pelicast.h"

CNoteMessenger& CNoteMessenger::Instance() {
  static CNoteMessenger messenger;
  return messenger;
}

CNoteMessenger::~CNoteMessenger() {
  if (open_) fnExitMessager();
}

void CNoteMessenger::Init() {
  if (open_) return;
  fnInitMessaner(nullptr);
  open_ = true;
}

void CNoteMessenger::Send(std::string_view sender, std::string_view receiver, std::string_view address,
                          std::string_view text, uint32_t tick, uint32_t flag) {
  // The library takes terminated texts.
  const std::string s(sender), r(receiver), a(address), t(text);
  fnSendNoteMessage(s.c_str(), r.c_str(), a.c_str(), t.c_str(), tick, flag);
}
