// The editors' way to the server: the sender that hands packets to the command link. The gate before an edit is
// PassLinkGate (console/session/LinkGateBox.h).
#pragma once

#include "link/RequestComposer.h"

class CServerLink;

// Hands packets to link, which must outlive the sender.
PacketSender LinkSender(CServerLink& link);
