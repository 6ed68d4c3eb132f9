#pragma once
// NMClient over the D-Bus system bus, through sd-bus's synchronous calls. It connects on first
// use and again after the connection broke; each operation, connecting included, has one
// time budget for all its calls, so a hung bus or NetworkManager costs at most that long.

#include <chrono>
#include <string>

#include "NMClient.h"

struct sd_bus;

namespace keelbar {

class SDBusNMClient : public NMClient {
  public:
    // The system bus's address: DBUS_SYSTEM_BUS_ADDRESS when set, else the standard socket.
    static std::string systemBusAddress();

    explicit SDBusNMClient(std::string busAddress,
                           std::chrono::milliseconds budget = std::chrono::seconds(2));
    ~SDBusNMClient() override;
    SDBusNMClient(const SDBusNMClient&) = delete;
    SDBusNMClient& operator=(const SDBusNMClient&) = delete;

    std::optional<std::vector<NMConnection>> connections() override;
    std::optional<std::vector<NMActiveConnection>> activeConnections() override;
    std::optional<std::vector<std::string>> ipv4Addresses(const std::string& configPath) override;
    std::optional<NMConnection> connection(const std::string& uuid) override;
    bool activate(const std::string& connectionPath) override;
    bool deactivate(const std::string& activePath) override;

  private:
    class Session;

    // The open connection, made anew when there is none or it broke; null when that failed.
    sd_bus* bus(std::chrono::steady_clock::time_point deadline);
    void closeBus();

    std::string address_;
    std::chrono::milliseconds budget_;
    sd_bus* bus_ = nullptr;
};

}  // namespace keelbar
