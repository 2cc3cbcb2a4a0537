// The image list of the machine trees (icons 138, 273, 148 and 141), in the trees' image order.
#pragma once

#include <QIcon>
#include <QList>

enum MachineTreeImage { kImageRoot = 0, kImageGroup = 1, kImageOnline = 2, kImageOffline = 3 };

// 16 x 16 icons: root, group, machine online, machine offline.
QList<QIcon> MachineTreeImages();
