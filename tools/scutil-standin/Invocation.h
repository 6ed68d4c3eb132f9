#pragma once
// One run of the stand-in against its state file's text, apart from the file itself: what to
// print, the exit status and the new text to write, if any. The tool's commands are answered
// from the text where it lies, reading no more of it than each needs; the scenario commands
// read the whole state.

#include <optional>
#include <string>
#include <string_view>

#include "tools/scutil-standin/Command.h"
#include "tools/scutil-standin/Execution.h"

namespace keelbar::standin::Invocation {

struct Result {
    int exitCode = Execution::succeeded;
    std::string out;
    std::string err;
    std::optional<std::string> written;  // the state file's new text, written before printing
};

// `text` is the state file's, none when there is no file yet (the demo then); `path` names the
// file in messages; `now` is the uptime second.
Result perform(const Command& command, std::optional<std::string_view> text, std::string_view path,
               double now, const Execution::IdentifierSource& newID);

}  // namespace keelbar::standin::Invocation
