#pragma once
// One tray application per user: the first start serves; a later start asks the running one to
// show its menu and ends. The channel between them is the host's: a name on the session bus,
// or a local socket where there is no bus.

#include <functional>
#include <optional>
#include <string>

#include "model/Translator.h"

namespace keelbar {

class InstanceChannel {
  public:
    virtual ~InstanceChannel() = default;
    // Takes the running instance's place; false while another instance holds it.
    virtual bool claim() = 0;
    // Asks the instance that holds the place to show its menu, and waits for its answer; the
    // failure's description, or none.
    virtual std::optional<std::string> askToShowMenu() = 0;
    // From now on every request of a later start calls `showMenu` on the main thread; requests
    // that came after claim() and before this call are delivered now.
    virtual void serve(std::function<void()> showMenu) = 0;
};

struct InstanceStart {
    // This process is the one instance and goes on to run the tray.
    bool runsHere = false;
    int exitStatus = 0;
    // One line for standard error, or empty; what the other process said in it escaped
    // (`Escaping`).
    std::string message;

    bool operator==(const InstanceStart&) const = default;
};

// Claims the place, or hands the start over to the running instance. An instance that ends
// between the two steps leaves its place to this one. The message is in the language of
// `translator`.
InstanceStart startInstance(InstanceChannel& channel, const Translator& translator);

}  // namespace keelbar
