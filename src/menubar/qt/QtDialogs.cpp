/*
 * Shows message boxes and waits for the user's answer. Each call builds its box afresh and returns
 * once it is closed; meanwhile a nested event loop runs, so timers and queued work go on. Only
 * runAlert() reports a choice, as an index into the alert's own buttons.
 */
#include "menubar/qt/QtDialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <vector>

namespace keelbar {

QString QtDialogs::richText(const char* english) const {
    // Escaping comes before any .arg(), so markup filled in later, such as the maker's link,
    // survives while the translation's own < and & show as plain characters.
    return QString::fromStdString(translator_.translate(english)).toHtmlEscaped();
}

std::size_t QtDialogs::runAlert(const AlertContent& alert) {
    QMessageBox box;
    box.setWindowTitle(QStringLiteral("Keelbar"));
    box.setIconPixmap(QApplication::windowIcon().pixmap(64));
    box.setText(QString::fromStdString(alert.messageText));
    box.setInformativeText(QString::fromStdString(alert.informativeText));
    std::vector<QPushButton*> buttons;
    for (const auto& title : alert.buttons) {
        buttons.push_back(box.addButton(QString::fromStdString(title), QMessageBox::AcceptRole));
    }
    // Return picks the first button, Escape or closing the window the last. With three buttons
    // Escape therefore returns 2; a single button takes both parts.
    if (!buttons.empty()) {
        box.setDefaultButton(buttons.front());
        box.setEscapeButton(buttons.back());
    }
    box.exec();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (box.clickedButton() == buttons[i]) return i;
    }
    // No button of the alert was clicked: this counts as the last one, just as Escape does. An
    // alert without buttons gives 0, which is then no valid index into its list.
    return buttons.empty() ? 0 : buttons.size() - 1;
}

void QtDialogs::showError(const std::string& description) {
    QMessageBox box(
        QMessageBox::Warning, QStringLiteral("Keelbar"),
        QString::fromStdString(translator_.translate("The operation couldn\u2019t be completed.")),
        QMessageBox::Ok);
    box.setInformativeText(QString::fromStdString(description));
    box.exec();
}

void QtDialogs::showAbout() {
    const QString link = QStringLiteral("<a href=\"%1\">%2</a>")
                             .arg(QStringLiteral(KEELBAR_MAKER_URL).toHtmlEscaped(),
                                  QStringLiteral(KEELBAR_MAKER_DOMAIN).toHtmlEscaped());
    const QString developedBy =
        richText(translatable(
                     // TRANSLATORS: %1 is the maker's web domain, shown as a link.
                     "Developed by %1"))
            .arg(link);
    const QString version = richText(translatable(
                                         // TRANSLATORS: %1 is the version number.
                                         "Version %1"))
                                .arg(QStringLiteral(KEELBAR_VERSION));
    // Each paragraph fills its own %1 before the three are joined, since .arg() binds tighter than
    // +. Called on the joined text, it would put the version in both places.
    const QString text =
        QStringLiteral("<p align=\"center\"><b>Keelbar</b></p>") +
        QStringLiteral("<p align=\"center\">%1</p>").arg(version) +
        QStringLiteral("<p align=\"center\"><small>%1</small></p>").arg(developedBy);
    // The box shows the application's window icon.
    QMessageBox::about(nullptr, QString::fromStdString(translator_.translate("About Keelbar")),
                       text);
}

}  // namespace keelbar
