#include "platform/Pelicast.h"

#include <deque>
#include <mutex>

namespace {

struct Recorder {
  std::mutex mutex;
  std::deque<PelicastNote> notes;
  bool open = false;
};

Recorder& TheRecorder() {
  static Recorder recorder;
  return recorder;
}

std::string Text(const char* text) { return text != nullptr ? text : ""; }

}  // namespace

int fnInitMessaner(void* window) {
  std::lock_guard lock(TheRecorder().mutex);
  TheRecorder().open = true;
  return 1;
}

int fnSendNoteMessage(const char* sender, const char* receiver, const char* address, const char* text, uint32_t tick,
                      uint32_t flag) {
  auto& recorder = TheRecorder();
  std::lock_guard lock(recorder.mutex);
  recorder.notes.push_back({Text(sender), Text(receiver), Text(address), Text(text), tick, flag});
  if (recorder.notes.size() > kPelicastKeptNotes) recorder.notes.pop_front();
  return 1;
}

int fnExitMessager() {
  std::lock_guard lock(TheRecorder().mutex);
  TheRecorder().open = false;
  return 1;
}

std::vector<PelicastNote> PelicastSentNotes() {
  std::lock_guard lock(TheRecorder().mutex);
  return {TheRecorder().notes.begin(), TheRecorder().notes.end()};
}

void PelicastClearNotes() {
  std::lock_guard lock(TheRecorder().mutex);
  TheRecorder().notes.clear();
}

bool PelicastIsOpen() {
  std::lock_guard lock(TheRecorder().mutex);
  return TheRecorder().open;
}
