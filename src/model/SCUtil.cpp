/*
 * Runs the tool and repairs its text before anyone parses it. A failed run loses its output, so
 * partial text is not taken for a result.
 */
#include "model/SCUtil.h"

#include <utility>

#include "model/UTF8.h"

namespace keelbar::SCUtil {

ToolRun run(ToolRunner& tool, const std::vector<std::string>& arguments, std::string buffer) {
    ToolRun result = tool.runReusing(arguments, std::move(buffer));
    if (result.failure) {
        result.output.clear();
    } else {
        makeValidUTF8(result.output);
        if (result.complaint) makeValidUTF8(*result.complaint);
    }
    return result;
}

void makeValidUTF8(std::string& bytes) {
    // The view looks into `bytes` itself, so `bytes` may be replaced only after the last piece is
    // copied.
    const std::string_view view = bytes;
    std::size_t at = UTF8::firstIllFormed(view);
    if (at == view.size()) return;

    std::string text;
    text.reserve(view.size());
    std::size_t clean = 0;  // start of the well-formed run not yet copied
    while (at < view.size()) {
        text.append(view.substr(clean, at - clean));
        text.append(UTF8::replacementBytes);
        at += UTF8::decode(view, at).length;
        clean = at;
        // The search covers only the rest, so its result is added to `at`; with nothing ill-formed
        // left, `at` reaches the end.
        at += UTF8::firstIllFormed(view.substr(at));
    }
    text.append(view.substr(clean));
    bytes = std::move(text);
}

}  // namespace keelbar::SCUtil
