#pragma once
// Where a command writes its text: standard output or standard error as the program runs, a
// string in tests. Each call passes on one whole piece (a block of the listing, a message and
// its line break), so a message is never split between two writes of its own.

#include <string_view>

namespace keelbar {

class Output {
  public:
    virtual ~Output() = default;
    // Passes `text` on. A failure is kept by the implementation that can have one; it is not
    // thrown, so the command still ends with its own status and says what it could.
    virtual void write(std::string_view text) = 0;
};

}  // namespace keelbar
