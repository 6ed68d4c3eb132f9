/*
 * Loads Qt's own catalogue for a language and hands over the translator, whose owner decides how
 * long the texts stay in use.
 */
#include "menubar/qt/QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace keelbar {

std::unique_ptr<QTranslator> installQtTranslation(std::string_view language) {
    if (language.empty()) return nullptr;
    auto translator = std::make_unique<QTranslator>();
    const QString name =
        QStringLiteral("qtbase_") +
        QString::fromUtf8(language.data(), static_cast<qsizetype>(language.size()));
    // load() tries qtbase_pt_BR, then qtbase_pt.
    if (!translator->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        return nullptr;
    }
    // The application does not own the translator; its destruction takes it out again.
    QCoreApplication::installTranslator(translator.get());
    return translator;
}

}  // namespace keelbar
