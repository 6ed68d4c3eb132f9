#pragma once
// The program's icon for its windows: the icon theme's, found by the application identifier
// where the program is installed, else the copy built into the program; drawn once, at the
// sizes window managers show.

#include <QIcon>

namespace keelbar {

QIcon applicationIcon();

}  // namespace keelbar
