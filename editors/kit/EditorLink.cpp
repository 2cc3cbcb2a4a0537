/*
 * Wraps a command link in a callable that moves each packet on to SendString.
 */
#include "editors/kit/EditorLink.h"

#include "link/ServerLink.h"

PacketSender LinkSender(CServerLink& link) {
  return [&link](std::string packet) { link.SendString(std::move(packet)); };
}
