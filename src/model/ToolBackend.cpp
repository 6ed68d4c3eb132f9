#include "model/ToolBackend.h"

#include "model/SCUtil.h"
#include "model/VPNList.h"

namespace keelbar {

ToolBackend::ToolBackend(ToolRunner& tool, ConnectionStarter& starter, Clock& clock,
                         const Translator& translator)
    : tool_(tool), starter_(starter), clock_(clock), translator_(translator) {}

void ToolBackend::readInto(VPNReading& reading) {
    const ToolRun run = SCUtil::run(tool_, {"--nc", "list"});
    reading.unreachable = run.failure;
    if (run.failure) {
        reading.configurations.clear();
        return;
    }
    const std::vector<VPNList::Entry> entries = VPNList::parseList(run.output);
    reading.configurations.resize(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        VPNConfiguration& configuration = reading.configurations[i];
        configuration.id.assign(entries[i].id);
        configuration.name.assign(entries[i].name);
        configuration.kind.clear();
        configuration.status = entries[i].status;
        configuration.failure.reset();
    }
}

VPNDetails ToolBackend::details(const std::string& id) {
    const ToolRun run = SCUtil::run(tool_, {"--nc", "status", id});
    VPNDetails details;
    details.address = VPNList::parseAddress(run.output);
    if (const auto connectTime = VPNList::parseConnectTime(run.output)) {
        // The tool counts on the uptime clock; the difference to its now is the connection's
        // age, whatever the wall clock did meanwhile.
        const TimePoint now = clock_.now();
        const double uptime = clock_.uptime();
        details.connectedSince = now + Seconds(*connectTime - uptime);
    }
    return details;
}

SwitchOutcome ToolBackend::start(const std::string& id) {
    if (starter_.start(id)) return SwitchOutcome::acceptedOutcome();
    return SwitchOutcome::refused(
        translator_.translate("the system refused to start the connection"));
}

SwitchOutcome ToolBackend::stop(const std::string& id) {
    // The tool's answer to a stop is not looked at: the next list tells how it went. Only a
    // tool that could not be run at all refuses.
    const ToolRun run = SCUtil::run(tool_, {"--nc", "stop", id});
    if (run.failure) return SwitchOutcome::refused(*run.failure);
    return SwitchOutcome::acceptedOutcome();
}

void ToolBackend::waitForChange(Seconds atMost) {
    clock_.sleep(atMost);
}

}  // namespace keelbar
