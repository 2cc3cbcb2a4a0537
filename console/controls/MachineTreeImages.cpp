#include "console/controls/MachineTreeImages.h"

#include "console/controls/ConsoleIcons.h"

QList<QIcon> MachineTreeImages() {
  const QIcon machine = ConsoleIcon(148);
  // The offline machine is the same computer, greyed.
  const QIcon offline(machine.pixmap(16, 16, QIcon::Disabled));
  return {ConsoleIcon(138), ConsoleIcon(273), machine, offline};
}
