/*
 * Installs a Qt translation for one language after another and checks what a user would read: a
 * standard button's text and a shortcut's name. A null result from installQtTranslation means that
 * no catalogue was found, and the texts then stay English.
 */
#include "menubar/qt/QtTranslation.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QKeySequence>
#include <QLibraryInfo>
#include <QPushButton>
#include <string>

namespace keelbar {
namespace {

struct QtTextsCase {
    const char* what;
    const char* language;
    bool installed;
    std::string cancel;
    std::string quitShortcut;
};

// A new box on every call, so the text is looked up under the translator installed at that moment.
std::string cancelButtonText() {
    QDialogButtonBox buttons(QDialogButtonBox::Cancel);
    return buttons.button(QDialogButtonBox::Cancel)->text().toStdString();
}

std::string quitShortcutText() {
    // NativeText translates the modifier's name, as in "Strg+Q"; PortableText would give "Ctrl+Q"
    // in every language.
    return QKeySequence(Qt::CTRL | Qt::Key_Q).toString(QKeySequence::NativeText).toStdString();
}

// Qt's catalogues come in a package of their own (Debian's qt6-translations-l10n).
bool qtShipsCatalogues() {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char* language : {"de", "fr", "es"}) {
        if (!QFileInfo::exists(folder + QStringLiteral("/qtbase_%1.qm").arg(language))) {
            return false;
        }
    }
    return true;
}

TEST(QtTranslation, StandardButtonsAndShortcutsSpeakTheProgramsLanguage) {
    if (!qtShipsCatalogues()) GTEST_SKIP() << "Qt's translations are not installed";
    const QtTextsCase cases[] = {
        {"German", "de", true, "Abbrechen", "Strg+Q"},
        {"French", "fr", true, "Annuler", "Ctrl+Q"},
        {"Spanish", "es", true, "Cancelar", "Control+Q"},
        {"a territory Qt has no catalogue of", "de_AT", true, "Abbrechen", "Strg+Q"},
        {"English", "", false, "Cancel", "Ctrl+Q"},
        {"a language Qt has no catalogue of", "tlh", false, "Cancel", "Ctrl+Q"},
    };
    for (const auto& c : cases) {
        // The translator lives for one pass of the loop, so no case starts with the language of
        // the one before.
        const auto translator = installQtTranslation(c.language);
        EXPECT_EQ(translator != nullptr, c.installed) << c.what;
        EXPECT_EQ(cancelButtonText(), c.cancel) << c.what;
        EXPECT_EQ(quitShortcutText(), c.quitShortcut) << c.what;
    }
    // Gone with its translator, so that no later window keeps another language.
    EXPECT_EQ(cancelButtonText(), "Cancel");
}

}  // namespace
}  // namespace keelbar
