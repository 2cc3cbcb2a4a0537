// Stand-in for the messenger library that sends pop-up notes to LAN machines. It offers the library's three
// calls and records each note it is given; it delivers nothing to any machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Texts are narrow, in the ANSI code page, as the console passes them.
struct PelicastNote {
  std::string sender;
  std::string receiver;
  std::string address;
  std::string text;
  uint32_t tick = 0;
  uint32_t flag = 0;
};

int fnInitMessaner(void* window);
// Records the note; null texts count as empty. Returns 1.
int fnSendNoteMessage(const char* sender, const char* receiver, const char* address, const char* text, uint32_t tick,
                      uint32_t flag);
int fnExitMessager();

// The notes recorded since the last PelicastClearNotes, oldest first; only the latest kPelicastKeptNotes are
// kept, so a long session does not grow without end.
constexpr size_t kPelicastKeptNotes = 4096;
std::vector<PelicastNote> PelicastSentNotes();
void PelicastClearNotes();
bool PelicastIsOpen();
