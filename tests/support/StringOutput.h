#pragma once
// A command's output as a test reads it: everything written, in order, in one string.

#include <string>
#include <string_view>

#include "model/Output.h"

namespace keelbar::testing {

class StringOutput final : public Output {
  public:
    void write(std::string_view text) override { text_ += text; }
    // Everything written so far.
    const std::string& str() const { return text_; }
    // Forgets what was written, for the next command's output.
    void clear() { text_.clear(); }

  private:
    std::string text_;
};

}  // namespace keelbar::testing
