/*
 * Looks programs up by name at each call, so one installed meanwhile is found without a restart.
 */
#include "menubar/qt/QtProgramLauncher.h"

#include <QProcess>
#include <QStandardPaths>

namespace keelbar {

bool QtProgramLauncher::isInstalled(const std::string& program) {
    return !QStandardPaths::findExecutable(QString::fromStdString(program)).isEmpty();
}

bool QtProgramLauncher::startDetached(const ProgramInvocation& invocation) {
    const QString path = QStandardPaths::findExecutable(QString::fromStdString(invocation.program));
    // False means not found or not started; true says nothing of how the program fares afterwards.
    if (path.isEmpty()) return false;
    QStringList arguments;
    for (const auto& argument : invocation.arguments) arguments << QString::fromStdString(argument);
    return QProcess::startDetached(path, arguments);
}

}  // namespace keelbar
