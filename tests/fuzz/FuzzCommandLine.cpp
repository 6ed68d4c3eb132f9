// Runs the command line on arbitrary words against a fake tool whose list output comes from
// the input too. The input is: list output, a NUL byte, then the words separated by NULs.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "main/CLI.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/StringOutput.h"

namespace {

const keelbar::Untranslated english;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    keelbar::testing::FakePlatform platform;
    platform.tool.listOutput = input.substr(0, split);
    std::vector<std::string> words;
    if (split != std::string::npos) {
        std::size_t start = split + 1;
        for (;;) {
            const std::size_t end = input.find('\0', start);
            words.push_back(input.substr(start, end - start));
            if (end == std::string::npos) break;
            start = end + 1;
        }
    }
    static const char* const commands[] = {"--list", "--connect", "--disconnect", "--toggle"};
    const std::string command = commands[size % 4];
    platform.starter.accepts = size % 3 != 0;
    keelbar::testing::StringOutput out;
    keelbar::testing::StringOutput err;
    const int status = keelbar::CLI::run(command, words, platform.services(), platform.switchLock,
                                         english, out, err, platform.log);
    if (status < 0 || status > 3) __builtin_trap();
    if (status == 2 && !out.str().empty()) __builtin_trap();
    return 0;
}
