#include "menubar/qt/ApplicationIcon.h"

#include <QString>

#include "main/ProgramIdentity.h"

namespace keelbar {

QIcon applicationIcon() {
    const std::string_view id = ProgramIdentity::applicationId();
    return QIcon::fromTheme(QString::fromUtf8(id.data(), static_cast<qsizetype>(id.size())),
                            QIcon(QStringLiteral(":/keelbar/application.svg")));
}

}  // namespace keelbar
