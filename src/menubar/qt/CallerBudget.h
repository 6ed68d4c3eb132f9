#pragma once
// Whether a call over D-Bus fits its caller's budget, each caller named by its unique bus name
// and the calls made in this process sharing one; a call that does not fit is answered with
// LimitsExceeded and `refusal`.

#include <QDBusContext>
#include <QString>

#include "menubar/core/SenderBudgets.h"

namespace keelbar {

bool admitCaller(const QDBusContext& call, SenderBudgets& budgets, double now, double count,
                 const QString& refusal);

}  // namespace keelbar
