// The command link's gate as a window meets it: box 140 over the window when the link is not logged in.
#pragma once

class CServerLink;
class QWidget;

// True when link is logged in; otherwise box 140 over parent. No link counts as not logged in. A question or
// dialog shown before runs an event loop in which the link can drop, so the gate comes again after the answer.
bool PassLinkGate(QWidget* parent, const CServerLink* link);
