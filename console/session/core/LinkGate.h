// The gate before a change that the server must hear of (box 140): while the command link is not logged in,
// nothing is sent and the console's copy is left as it is, so that the copy never runs ahead of the server.
// A question or dialog shown before runs an event loop in which the link can drop, so the gate comes again
// after the answer, right before the change.
#pragma once

#include <cstdint>

class CServerLink;

// 0 when the command link is logged in, else box 140.
uint32_t CheckLinkReady(const CServerLink& link);
