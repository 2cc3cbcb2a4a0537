// The editors' way to the server: the check of the command link before an edit (box 140; while the console is
// not logged in an editor sends nothing and leaves the console's copy as it is, so the copy never runs ahead of
// the server), and the sender that hands packets to the link.
#pragma once

#include "link/RequestComposer.h"

class CServerLink;
class QWidget;

// True when the command link is logged in; otherwise box 140. A question or dialog shown before runs an event
// loop in which the link can drop, so the check comes right before the change.
bool CheckEditorLink(QWidget* parent, const CServerLink& link);
// Hands packets to link, which must outlive the sender.
PacketSender LinkSender(CServerLink& link);
