/*
 * Tests the first argument in order: null means the tray, then come the command words, help and
 * version. Any other word, such as "-platform", starts the tray as well.
 */
#include "main/StartupRequest.h"

#include <string_view>

#include "main/CLI.h"

namespace keelbar {

StartupRequest startupRequest(const char* firstArgument) {
    if (firstArgument == nullptr) return StartupRequest::menuBar;
    const std::string_view word = firstArgument;
    if (CLI::isCommand(word)) return StartupRequest::command;
    if (word == "--help" || word == "-h") return StartupRequest::help;
    if (word == "--version" || word == "-V") return StartupRequest::version;
    return StartupRequest::menuBar;
}

}  // namespace keelbar
