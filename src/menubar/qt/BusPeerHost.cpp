/*
 * Asks the bus daemon which process owns a bus name and maps that process's program to a tray
 * host.
 */
#include "menubar/qt/BusPeerHost.h"

#include <QDBusConnectionInterface>
#include <QDBusReply>

#include "menubar/linux/ProcessProgram.h"

namespace keelbar {

TrayHost trayHostOfBusName(const QDBusConnection& bus, const QString& name) {
    const QDBusConnectionInterface* daemon = bus.interface();
    if (!daemon) return TrayHost::unknown;
    const QDBusReply<uint> pid = daemon->servicePid(name);
    // A name without an owner comes back as an error reply.
    if (!pid.isValid()) return TrayHost::unknown;
    return trayHostForProgram(programOfProcess(static_cast<pid_t>(pid.value())));
}

}  // namespace keelbar
