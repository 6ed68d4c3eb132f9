#pragma once
// Text from outside (a configuration's name, its address, a back end's reason) as the tray
// shows it in a row, a native menu item, a tooltip or a notification: every control character
// as a visible stand-in, so that a name can neither break the line it is shown on nor hide
// what it holds.
//
// A C0 control (U+0000 to U+001F) shows as its control picture, U+2400 to U+241F (a tab as ␉,
// a line feed as ␊), and DEL as ␡ (U+2421): the person sees which character the name holds, in
// a glyph the common fonts have, one character for one, so that shortening a long name still
// counts right. The C1 controls (U+0080 to U+009F) have no pictures; they show as U+FFFD, as
// does a byte that is not part of well-formed UTF-8. Everything else stays as it is: the tray's
// texts are read, not parsed, so unlike the command line's escaping nothing needs to be doubled.

#include <string>
#include <string_view>

namespace keelbar {

std::string trayText(std::string_view text);

}  // namespace keelbar
