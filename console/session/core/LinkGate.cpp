/*
 * Maps the login state to a box id, with 0 as the pass.
 */
#include "console/session/core/LinkGate.h"

#include "link/ServerLink.h"
#include "res/ids/LinkGateIds.h"

uint32_t CheckLinkReady(const CServerLink& link) { return link.IsLoggedIn() ? 0 : ids::IDS_LINK_DOWN; }
