/*
 * Builds the back end's options from the production defaults plus the caller's arguments, and
 * returns the new back end as a raw pointer, or null when its construction throws a standard
 * exception.
 */
#include "model/linux/NetworkManagerModule.h"

#include <exception>
#include <utility>

#include "model/linux/NetworkManagerBackend.h"

// The module's one exported symbol: everything else in it is hidden.
extern "C" __attribute__((visibility("default"))) keelbar::VPNBackend*
keelbar_networkmanager_backend(keelbar::NetworkManagerModuleArguments& arguments) {
    // This and the moves below empty parts of `arguments`, so one set of arguments serves one
    // call.
    auto options = keelbar::NetworkManagerBackend::defaults(arguments.firstReadWait,
                                                            std::move(arguments.connectTimes));
    options.synchronous = arguments.synchronous;
    // Without a prompt, `post` and the identifier stay empty too.
    if (arguments.prompt != nullptr) {
        options.prompt = arguments.prompt;
        options.post = std::move(arguments.post);
        options.agentIdentifier = std::move(arguments.agentIdentifier);
    }
    try {
        return new keelbar::NetworkManagerBackend(std::move(options), arguments.translator,
                                                  arguments.log);
    } catch (const std::exception&) {
        // No memory, or no thread for the worker.
        return nullptr;
    }
}
