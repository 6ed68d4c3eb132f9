#pragma once
// The seam every user-visible text passes through: the English source text in, the text in
// the user's language out, with values filled into its numbered places after translation.

#include <initializer_list>
#include <string>
#include <string_view>

namespace keelbar {

class Translator {
  public:
    virtual ~Translator() = default;

    // `english` in the user's language, with %1, %2, … replaced by `values` in that order, so
    // that a translation may put them wherever its language wants them. `english` is a string
    // literal marked for the catalogue: passed here directly, or through translatable().
    // Callable from any thread.
    std::string translate(const char* english,
                          std::initializer_list<std::string_view> values = {}) const {
        return fill(lookup(english), values);
    }

    // `pattern` with each %N (N from 1 to 99) replaced by the Nth of `values`, in one pass: a
    // value that holds "%2" stays as it is. A % followed by no number, or by one past the
    // values, stays too.
    static std::string fill(std::string_view pattern,
                            std::initializer_list<std::string_view> values);

    // Called before the C library's own words (strerror, strsignal) go into a translated
    // text, so that they come in the same language: a translator that sets the user's locale
    // only at its first text sets it here. Leaves errno as it was.
    virtual void prepareSystemTexts() const {}

  protected:
    // The catalogue's text for `english`, or `english` itself when it has none.
    virtual std::string lookup(const char* english) const = 0;
};

// The English source texts themselves: for what must not change with the user's language
// (the command line's listing, which scripts parse), and for tests.
class Untranslated final : public Translator {
  protected:
    std::string lookup(const char* english) const override { return english; }
};

// Marks a text for the catalogue where it is written down, to be translated where it is
// used: `translator.translate(table[i])`.
constexpr const char* translatable(const char* english) {
    return english;
}

}  // namespace keelbar
