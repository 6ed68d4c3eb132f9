#pragma once
// Which tray host runs behind a name on the session bus: the program of the process that owns
// it, as the bus daemon and the kernel tell.

#include <QDBusConnection>
#include <QString>

#include "menubar/core/TrayHost.h"

namespace keelbar {

// Unknown where the bus daemon does not name the process or its program cannot be read.
TrayHost trayHostOfBusName(const QDBusConnection& bus, const QString& name);

}  // namespace keelbar
