// Stand-in for the NetBIOS lookup library that the console starts with its machine document. It offers the
// library's two calls and signals the start event at once; it looks nothing up and never calls back.
#pragma once

#include <sys/socket.h>
#include <cstdint>

class CAutoResetEvent;

using BrimlowCallback = void (*)(void* context, const sockaddr* address, const char* text, int value);

// Signals started before it returns; returns 1 (0 when started is null).
int fnInitBrimlow(void* context, uint32_t number, CAutoResetEvent* started, BrimlowCallback callback);
// Returns 1.
int fnExitBrimlow();
// True between fnInitBrimlow and fnExitBrimlow.
bool BrimlowIsRunning();
