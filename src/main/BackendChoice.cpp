/*
 * Decides from its arguments alone and reads no environment itself, so equal inputs give equal
 * choices. A configured tool comes first, then the name requested, then the build's default.
 * Failures still carry a kind, so callers must look at the error before acting on it.
 */
#include "main/BackendChoice.h"

#include <string_view>

namespace keelbar {

BackendChoice chooseBackend(const std::string& configuredTool, const std::string& buildDefault,
                            bool hasNetworkManager, const char* requested,
                            const char* requestedTool, const Translator& translator) {
    using Kind = BackendChoice::Kind;
    // Checks that run the program against other tools rely on this: nothing overrides it.
    if (!configuredTool.empty()) return {Kind::tool, configuredTool, {}};

    // An empty value counts as unset: "" with the default "demo" gives demo. The view borrows from
    // the arguments, which outlive it here.
    const std::string_view name =
        requested != nullptr && *requested != '\0' ? std::string_view(requested) : buildDefault;
    if (name == "networkmanager") {
        if (hasNetworkManager) return {Kind::networkManager, {}, {}};
        return {Kind::networkManager,
                {},
                translator.translate("this build of keelbar has no NetworkManager back end")};
    }
    if (name == "demo") return {Kind::demo, {}, {}};
    if (name == "tool") {
        const std::string_view tool = requestedTool != nullptr ? requestedTool : "";
        // The empty test must come first, since front() needs a character. A relative path such as
        // "bin/tool" is refused.
        if (tool.empty() || tool.front() != '/') {
            return {Kind::tool,
                    {},
                    translator.translate("KEELBAR_BACKEND=tool needs KEELBAR_SCUTIL, the absolute "
                                         "path of the network tool")};
        }
        return {Kind::tool, std::string(tool), {}};
    }
    // Names are compared exactly, so "Demo" ends up here too. The kind is a mere filler beside the
    // error.
    return {Kind::networkManager,
            {},
            translator.translate(
                // TRANSLATORS: %1 is the value given; the other words are the values it may take.
                "KEELBAR_BACKEND must be networkmanager, tool or demo, not \"%1\"", {name})};
}

}  // namespace keelbar
