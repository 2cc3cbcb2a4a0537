#include "editors/kit/EditorLink.h"

#include "console/controls/MessageBox.h"
#include "console/session/core/LinkGate.h"
#include "link/ServerLink.h"

bool CheckEditorLink(QWidget* parent, const CServerLink& link) {
  const uint32_t box = CheckLinkReady(link);
  if (box != 0) ShowStringBox(parent, box);
  return box == 0;
}

PacketSender LinkSender(CServerLink& link) {
  return [&link](std::string packet) { link.SendString(std::move(packet)); };
}
