#pragma once
// Qt's own texts (its standard buttons, the names of keys in shortcuts, the menu of a text
// field) in the language of the program's texts, from the catalogues Qt's translations ship.

#include <QTranslator>
#include <memory>
#include <string_view>

namespace keelbar {

// Qt's catalogue qtbase_<language> from Qt's translations folder (for a language with a
// territory, the language's own where Qt has none for the territory), installed into the
// running application while the returned translator lives. None for an empty language, which
// is English, or where Qt has no catalogue of it.
std::unique_ptr<QTranslator> installQtTranslation(std::string_view language);

}  // namespace keelbar
