/*
 * Answers each query from public fields that a test sets beforehand, and keeps the paths passed to
 * it for the test to compare afterwards. Activating or deactivating only records a path and leaves
 * the profiles and active connections as they were, so a test that needs a change to take effect
 * edits those lists itself.
 */
#pragma once
// A NetworkManager that answers from plain values and records what it was asked to do.

#include <optional>
#include <string>
#include <vector>

#include "NMClient.h"

namespace keelbar::testing {

class FakeNMClient : public NMClient {
  public:
    std::optional<std::vector<NMConnection>> connections() override {
        if (!reachable) return std::nullopt;
        return profiles;
    }
    std::optional<std::vector<NMActiveConnection>> activeConnections() override {
        if (!reachable || !answersActive) return std::nullopt;
        return active;
    }
    std::optional<std::vector<std::string>> ipv4Addresses(const std::string& configPath) override {
        // Recorded before the reachability check, as in activate and deactivate, so a failed
        // request still leaves a trace.
        addressQueries.push_back(configPath);
        if (!reachable) return std::nullopt;
        return addresses;
    }
    std::optional<NMConnection> connection(const std::string& uuid) override {
        if (!reachable) return std::nullopt;
        for (const NMConnection& profile : profiles) {
            if (profile.uuid == uuid) return profile;
        }
        return std::nullopt;
    }
    bool activate(const std::string& connectionPath) override {
        activated.push_back(connectionPath);
        return reachable && acceptsActivation;
    }
    bool deactivate(const std::string& activePath) override {
        deactivated.push_back(activePath);
        return reachable;
    }

    bool reachable = true;
    // Fails the active list alone while the profiles can still be read.
    bool answersActive = true;
    bool acceptsActivation = true;
    std::vector<NMConnection> profiles;
    std::vector<NMActiveConnection> active;
    std::vector<std::string> addresses;

    std::vector<std::string> addressQueries;
    std::vector<std::string> activated;
    std::vector<std::string> deactivated;
};

}  // namespace keelbar::testing
