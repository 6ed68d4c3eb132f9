#pragma once
// One VPN configuration of the stand-in: what the tool lists and reports for it, and the
// phase it is in with the uptime-clock second at which that phase began.

#include <string>

#include "tools/scutil-standin/Behaviour.h"
#include "tools/scutil-standin/Phase.h"

namespace keelbar::standin {

struct Configuration {
    std::string id;       // 36 characters, uppercase hexadecimal digits and hyphens
    std::string name;     // any text without line feeds
    std::string address;  // dotted IPv4 address shown while connected
    Behaviour behaviour = Behaviour::normal;
    Phase phase = Phase::disconnected;
    double since = 0;  // CLOCK_MONOTONIC seconds at which `phase` began

    bool operator==(const Configuration&) const = default;
};

}  // namespace keelbar::standin
