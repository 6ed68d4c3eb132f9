#include "menubar/qt/ApplicationIcon.h"

#include <QString>

#include "main/ProgramIdentity.h"

namespace keelbar {

QIcon applicationIcon() {
    const std::string_view id = ProgramIdentity::applicationId();
    const QIcon drawing =
        QIcon::fromTheme(QString::fromUtf8(id.data(), static_cast<qsizetype>(id.size())),
                         QIcon(QStringLiteral(":/keelbar/application.svg")));
    // Every new window takes the icon, and every opening of the menu makes one: drawn here
    // once at the sizes window managers show, it is handed over without drawing, and in
    // those sizes only, where a drawing would be handed over in all its large ones.
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128}) icon.addPixmap(drawing.pixmap(size));
    return icon;
}

}  // namespace keelbar
