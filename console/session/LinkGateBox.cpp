/*
 * Runs the check that shows no box and turns its result into a box and a yes or no; a null link is
 * caught before the dereference.
 */
#include "console/session/LinkGateBox.h"

#include "console/controls/MessageBox.h"
#include "console/session/core/LinkGate.h"
#include "link/ServerLink.h"
#include "res/ids/LinkGateIds.h"

bool PassLinkGate(QWidget* parent, const CServerLink* link) {
  const uint32_t box = link ? CheckLinkReady(*link) : ids::IDS_LINK_DOWN;
  if (box != 0) ShowStringBox(parent, box);
  return box == 0;
}
