/*
 * Checks how numbered places such as %1 are filled with values, and that a translator looks up the
 * pattern first and fills the values in afterwards, so that a translation may reorder them.
 */
#include "model/Translator.h"

#include <gtest/gtest.h>

#include "tests/support/FakeTranslator.h"

namespace keelbar {
namespace {

struct FillCase {
    const char* what;
    const char* pattern;
    // Refers to an array that lives as long as the local table initialised with it. A case copied
    // out of the test would not take its values along.
    std::initializer_list<std::string_view> values;
    std::string expected;
};

TEST(TranslatorFill, PutsEachValueInItsNumberedPlace) {
    // Filled text is not scanned again: "%1, %2" with the values "%2" and "b" gives "%2, b", not
    // "b, b".
    const FillCase cases[] = {
        {"in order", "%1 to %2", {"a", "b"}, "a to b"},
        {"reordered", "%2 from %1", {"a", "b"}, "b from a"},
        {"used twice", "%1 and %1", {"a"}, "a and a"},
        {"none given", "%1 stays", {}, "%1 stays"},
        {"past the values", "%1 and %3", {"a", "b"}, "a and %3"},
        {"a value holding a place", "%1, %2", {"%2", "b"}, "%2, b"},
        {"no number", "100% sure, %", {"a"}, "100% sure, %"},
        {"zero is no place", "%0 and %1", {"a"}, "%0 and a"},
        {"two digits", "%10", {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}, "j"},
        {"two digits past the values", "%12", {"a", "b"}, "%12"},
        {"next to text", "x%1y", {"a"}, "xay"},
        {"UTF-8 around it", "„%1“ …", {"Zürich"}, "„Zürich“ …"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Translator::fill(c.pattern, c.values), c.expected) << c.what;
    }
}

TEST(Translator, FillsTheValuesIntoTheTranslationNotTheEnglish) {
    testing::FakeTranslator german;
    german.catalogue = {{"%1 to %2", "nach %2 von %1"}};
    EXPECT_EQ(german.translate("%1 to %2", {"A", "B"}), "nach B von A");
    // The catalogue has no entry for this pattern, so the English one is filled.
    EXPECT_EQ(german.translate("%1 elsewhere", {"A"}), "A elsewhere");
    EXPECT_EQ(Untranslated().translate("%1 to %2", {"A", "B"}), "A to B");
}

}  // namespace
}  // namespace keelbar
