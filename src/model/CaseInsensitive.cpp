#include "model/CaseInsensitive.h"

#include <locale>
#include <stdexcept>

#include "model/UTF8.h"

namespace keelbar::CaseInsensitive {

namespace {

// The locale's lower-case mapping, loaded from the system once per process (loading it reads
// many files) and kept: the facet answers every later code point from its tables.
const std::ctype<wchar_t>& lowerCaseMapping() {
    static const std::locale locale = [] {
        try {
            return std::locale("C.UTF-8");
        } catch (const std::runtime_error&) {
            return std::locale::classic();
        }
    }();
    static const auto& mapping = std::use_facet<std::ctype<wchar_t>>(locale);
    return mapping;
}

char32_t folded(char32_t point) {
    // ASCII maps as in every locale, without a call into the facet.
    if (point < 0x80) return point >= 'A' && point <= 'Z' ? point + ('a' - 'A') : point;
    return static_cast<char32_t>(lowerCaseMapping().tolower(static_cast<wchar_t>(point)));
}

// Reads `text` one folded code point at a time.
class FoldedReader {
  public:
    explicit FoldedReader(std::string_view text) : text_(text) {}

    bool atEnd() const { return at_ == text_.size(); }
    char32_t next() {
        const UTF8::CodePoint point = UTF8::decode(text_, at_);
        at_ += point.length;
        return folded(point.value);
    }

  private:
    std::string_view text_;
    std::size_t at_ = 0;
};

}  // namespace

Pattern::Pattern(std::string_view text) {
    for (FoldedReader reader(text); !reader.atEnd();) folded_.push_back(reader.next());
    resume_.assign(folded_.size(), 0);
    for (std::size_t i = 1, matched = 0; i < folded_.size(); ++i) {
        while (matched > 0 && folded_[i] != folded_[matched]) matched = resume_[matched - 1];
        if (folded_[i] == folded_[matched]) ++matched;
        resume_[i] = matched;
    }
}

bool Pattern::equals(std::string_view text) const {
    FoldedReader reader(text);
    for (const char32_t point : folded_) {
        if (reader.atEnd() || reader.next() != point) return false;
    }
    return reader.atEnd();
}

bool Pattern::isFoundIn(std::string_view text) const {
    if (folded_.empty()) return false;
    std::size_t matched = 0;
    for (FoldedReader reader(text); !reader.atEnd();) {
        const char32_t point = reader.next();
        while (matched > 0 && point != folded_[matched]) matched = resume_[matched - 1];
        if (point == folded_[matched] && ++matched == folded_.size()) return true;
    }
    return false;
}

}  // namespace keelbar::CaseInsensitive
