/*
 * Shows each panel as a modal message box and returns once the user has closed it. Alert texts and
 * error descriptions arrive ready from the caller, while the panels' own wording goes through the
 * translator. The About text is put together as HTML, so every piece is escaped before it joins
 * the markup.
 */
#include "menubar/qt/QtDialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <string_view>
#include <vector>

#include "main/ProgramIdentity.h"

namespace keelbar {

QString QtDialogs::richText(const char* english) const {
    // Escaping leaves %1 in place, so values are filled in afterwards. Escaping after filling
    // would turn the home page link's tags into visible text.
    return QString::fromStdString(translator_.translate(english)).toHtmlEscaped();
}

// Returns the position in alert.buttons of the title that was chosen.
std::size_t QtDialogs::runAlert(const AlertContent& alert) {
    QMessageBox box;
    box.setWindowTitle(QStringLiteral("Keelbar"));
    box.setIconPixmap(QApplication::windowIcon().pixmap(64));
    box.setText(QString::fromStdString(alert.messageText));
    box.setInformativeText(QString::fromStdString(alert.informativeText));
    std::vector<QPushButton*> buttons;
    for (const auto& title : alert.buttons) {
        // The buttons all share one role, so the clicked one is identified below by its pointer,
        // not by its role.
        buttons.push_back(box.addButton(QString::fromStdString(title), QMessageBox::AcceptRole));
    }
    if (!buttons.empty()) {
        // Enter picks the first title and Escape the last; with a single title, that button serves
        // both.
        box.setDefaultButton(buttons.front());
        box.setEscapeButton(buttons.back());
    }
    box.exec();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (box.clickedButton() == buttons[i]) return i;
    }
    // Reached when the clicked button is none of those listed: three titles give 2, the same
    // answer as Escape, and an empty list gives 0.
    return buttons.empty() ? 0 : buttons.size() - 1;
}

void QtDialogs::showError(const std::string& description) {
    QMessageBox box(
        QMessageBox::Warning, QStringLiteral("Keelbar"),
        QString::fromStdString(translator_.translate("The operation couldn\u2019t be completed.")),
        QMessageBox::Ok);
    // The caller's description stands below the fixed, translated heading and is not translated
    // here.
    box.setInformativeText(QString::fromStdString(description));
    box.exec();
}

void QtDialogs::showAbout() {
    const auto fromView = [](std::string_view text) {
        // The size is passed along because a string_view need not end in a null character.
        return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    };
    const auto centred = [](const QString& html) {
        return QStringLiteral("<p align=\"center\">%1</p>").arg(html);
    };
    QString text =
        centred(QStringLiteral("<b>%1</b>")
                    .arg(fromView(ProgramIdentity::displayName).toHtmlEscaped())) +
        centred(richText(translatable(
                             // TRANSLATORS: %1 is the version number.
                             "Version %1"))
                    .arg(fromView(ProgramIdentity::version()).toHtmlEscaped())) +
        centred(QStringLiteral("<small>%1</small>")
                    .arg(richText(translatable(
                                      // TRANSLATORS: %1 is the licence's name, such as MIT.
                                      "Distributed under the %1 licence"))
                             .arg(fromView(ProgramIdentity::licence()).toHtmlEscaped())));
    const QString homePage = fromView(ProgramIdentity::homePage()).toHtmlEscaped();
    if (!homePage.isEmpty()) {
        // One arg() call fills both places of %1, the link's target and its visible text.
        const QString link = QStringLiteral("<a href=\"%1\">%1</a>").arg(homePage);
        text += centred(QStringLiteral("<small>%1</small>")
                            .arg(richText(translatable(
                                              // TRANSLATORS: %1 is the home page, as a link.
                                              "Home page: %1"))
                                     .arg(link)));
    }
    // The box shows the application's window icon.
    QMessageBox::about(nullptr, QString::fromStdString(translator_.translate("About Keelbar")),
                       text);
}

}  // namespace keelbar
