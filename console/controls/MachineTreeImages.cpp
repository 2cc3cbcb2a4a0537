#include "console/controls/MachineTreeImages.h"

#include <QApplication>
#include <QStyle>

QList<QIcon> MachineTreeImages() {
  QStyle* style = QApplication::style();
  const QIcon machine = style->standardIcon(QStyle::SP_ComputerIcon);
  // The offline machine is the same computer, greyed.
  const QIcon offline(machine.pixmap(16, 16, QIcon::Disabled));
  return {style->standardIcon(QStyle::SP_DriveNetIcon), style->standardIcon(QStyle::SP_DirIcon), machine, offline};
}
