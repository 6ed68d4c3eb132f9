/*
 * A click counts only if the left button went down off the address and came up inside the row.
 */
#include "menubar/core/RowClick.h"

namespace keelbar {

bool releaseSwitchesRow(const std::optional<RowPress>& press, PointerButton released,
                        bool insideRow) {
    return press && press->button == PointerButton::left && !press->onAddress &&
           released == PointerButton::left && insideRow;
}

}  // namespace keelbar
