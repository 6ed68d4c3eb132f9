/*
 * Takes a call's cost from its sender's budget and tells whether it fitted.
 */
#include "menubar/qt/CallerBudget.h"

#include <QDBusMessage>
#include <string>

namespace keelbar {

bool admitCaller(const QDBusContext& call, SenderBudgets& budgets, double now, double count,
                 const QString& refusal) {
    const bool fromBus = call.calledFromDBus();
    // Only a call from the bus has a message to read the sender from; the others share the empty
    // name.
    const std::string caller = fromBus ? call.message().service().toStdString() : std::string();
    if (budgets.take(caller, now, count)) return true;
    if (fromBus) call.sendErrorReply(QDBusError::LimitsExceeded, refusal);
    return false;
}

}  // namespace keelbar
