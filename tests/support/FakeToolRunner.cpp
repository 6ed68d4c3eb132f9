/*
 * Answers the tool's calls from a script the test fills in, and builds text in the tool's own
 * layout to fill it with. Each run is recorded first, then gets the first answer that fits: the
 * failure, the list, a status, or plain success.
 */
#include "tests/support/FakeToolRunner.h"

namespace keelbar::testing {

ToolRun FakeToolRunner::run(const std::vector<std::string>& arguments) {
    calls.push_back(arguments);
    if (failure) return {{}, -1, failure, {}};
    if (arguments.size() == 2 && arguments[0] == "--nc" && arguments[1] == "list") {
        // A complaint changes the exit status to 1 but leaves the list output in place.
        return {listOutput, listComplaint ? 1 : 0, {}, listComplaint};
    }
    if (arguments.size() == 3 && arguments[0] == "--nc" && arguments[1] == "status") {
        const auto found = statusOutput.find(arguments[2]);
        // An identifier without a scripted status gets empty output and exit status 0, not an
        // error.
        return {found == statusOutput.end() ? std::string() : found->second, 0, {}, {}};
    }
    return {{}, 0, {}, {}};
}

std::vector<std::vector<std::string>> FakeToolRunner::callsOf(const std::string& verb) const {
    std::vector<std::vector<std::string>> matching;
    for (const auto& call : calls) {
        if (call.size() >= 2 && call[0] == "--nc" && call[1] == verb) matching.push_back(call);
    }
    return matching;
}

std::string listLine(const std::string& status, const std::string& id, const std::string& name) {
    std::string line = "* (" + status + ")";
    // Pads to 18 characters, or by one space when the status is longer: "* (Connected)" has 13 and
    // gets five.
    line.resize(std::max<std::size_t>(line.size() + 1, 18), ' ');
    return line + id + " VPN (com.example.vpn) \"" + name +
           "\"                   [VPN:com.example.vpn]\n";
}

std::string connectedStatus(const std::string& address, long connectTime) {
    return "Connected\n"
           "Extended Status <dictionary> {\n"
           "  IPv4 : <dictionary> {\n"
           "    Addresses : <array> {\n"
           "      0 : " +
           address +
           "\n"
           "    }\n"
           "    InterfaceName : utun4\n"
           "  }\n"
           "  Status : 2\n"
           "  VPN : <dictionary> {\n"
           "    ConnectTime : " +
           std::to_string(connectTime) +
           "\n"
           "  }\n"
           "}\n";
}

}  // namespace keelbar::testing
