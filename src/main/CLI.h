#pragma once
// The command-line mode: lists the VPN configurations, or switches the one that the name
// words pick and waits for the outcome. Ends with status 0, 1, 2 or 3. What came from outside
// (names, addresses, reasons) is written escaped (`Escaping`): the listing keeps its fields and
// lines, and nothing reaches the terminal as a control.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/DebugLog.h"
#include "model/Output.h"
#include "model/ServiceContext.h"
#include "model/SwitchLock.h"
#include "model/Translator.h"

namespace keelbar::CLI {

inline constexpr std::array<std::string_view, 5> commands{"--list", "--list-json", "--connect",
                                                          "--disconnect", "--toggle"};

// The exit statuses.
enum Status : int {
    // The VPN ended up as asked, or the listing was written.
    succeeded = 0,
    // It did not: refused, failed, or not there within 60 s.
    failed = 1,
    // The name words pick no single VPN.
    noMatch = 2,
    // The command line asks for nothing the program does: an unknown option, say.
    usage = 2,
    // The back end cannot be reached (no NetworkManager, no system bus, no tool).
    unreachable = 3,
};

// Whether `word` is exactly one of the command words.
bool isCommand(std::string_view word);

// Runs one command; every word other than "--list", "--list-json", "--connect" and "--toggle"
// counts as "--disconnect". Writes the listing to `out` (one object per line for
// "--list-json", tab-separated otherwise), and to `err` the no-match message or one line
// naming what failed, in the language of `translator`; the listing stays in English, for the
// scripts that parse it. Switching decisions are taken holding `lock`; `log` hears the waits
// and what ended them. `secretsNotAsked` names a profile whose password nobody here could be
// asked for (no terminal): a failed switch then says where the password can be given.
int run(std::string_view command, const std::vector<std::string>& arguments, ServiceContext context,
        SwitchLock& lock, const Translator& translator, Output& out, Output& err, DebugLog& log,
        const std::function<std::optional<std::string>()>& secretsNotAsked = {});

}  // namespace keelbar::CLI
