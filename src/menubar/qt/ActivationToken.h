#pragma once
// A host's activation token handed to what a click opens, for as long as the click's work
// runs: Qt's Wayland windows take it from the environment as they come to the front, and
// programs started meanwhile inherit it, as launchers hand it to the programs they start.

#include <optional>
#include <string>

namespace keelbar {

class ActivationTokenOffer {
  public:
    explicit ActivationTokenOffer(const std::optional<std::string>& token);
    ~ActivationTokenOffer();
    ActivationTokenOffer(const ActivationTokenOffer&) = delete;
    ActivationTokenOffer& operator=(const ActivationTokenOffer&) = delete;

  private:
    bool offered_ = false;
};

}  // namespace keelbar
