// The stand-in's answers from its state text in place against those from the whole state
// parsed: for any text, a list says the same; where the whole state reads, a status says the
// same, and a start or a stop says the same and writes a text that reads back as the whole
// state's own rewrite.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tools/scutil-standin/Execution.h"
#include "tools/scutil-standin/Invocation.h"
#include "tools/scutil-standin/StateFormat.h"
#include "tools/scutil-standin/ToolOutput.h"

namespace {

using namespace keelbar::standin;

constexpr double now = 1000;

std::string noID() {
    return "0D0D0D0D-0000-4000-8000-000000000001";
}

Command about(Command::Kind kind, std::string id) {
    Command command;
    command.kind = kind;
    command.target = std::move(id);
    return command;
}

// The identifier of the configuration line at the start of the text after its first line
// feed, in the case it was written in, or nothing.
std::string firstIdentifier(std::string_view text) {
    const auto at = text.find("\nconfiguration ");
    if (at == std::string_view::npos || text.size() < at + 51) return {};
    return std::string(text.substr(at + 15, 36));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto whole = StateFormat::parse(text);

    const auto listed = Invocation::perform(about(Command::Kind::list, {}), text, "S", now, noID);
    if (whole.state) {
        if (listed.exitCode != 0 || listed.out != ToolOutput::list(*whole.state, now)) {
            __builtin_trap();
        }
    } else if (listed.exitCode != 1 || !listed.out.empty() ||
               listed.err.find(whole.error) == std::string::npos) {
        __builtin_trap();
    }

    const std::string id = firstIdentifier(text);
    if (id.empty() || !whole.state) return 0;
    {
        StandinState state = *whole.state;
        auto expected = Execution::execute(about(Command::Kind::status, id), state, now, noID);
        const auto status =
            Invocation::perform(about(Command::Kind::status, id), text, "S", now, noID);
        if (status.out != expected.out || status.err != expected.err) __builtin_trap();

        for (const auto kind : {Command::Kind::start, Command::Kind::stop}) {
            StandinState rewritten = *whole.state;
            const auto outcome = Execution::execute(about(kind, id), rewritten, now, noID);
            const auto switched = Invocation::perform(about(kind, id), text, "S", now, noID);
            if (switched.out != outcome.out || switched.err != outcome.err ||
                switched.written.has_value() != outcome.changed) {
                __builtin_trap();
            }
            if (!switched.written) continue;
            const auto again = StateFormat::parse(*switched.written);
            if (!again.state || *again.state != rewritten) __builtin_trap();
        }
    }
    return 0;
}
