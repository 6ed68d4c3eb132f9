#pragma once
// The shield symbols the interface shows; the desktop layer draws each of them.

namespace keelbar {

enum class Symbol {
    // An outlined shield: nothing connected or switching.
    shield,
    // A shield whose left half is filled: a switch in progress.
    shieldLeftHalfFilled,
    // A filled shield with a lock cut out: connected.
    lockShieldFill,
    // An outlined shield around a question mark: whether anything is connected is not known.
    questionShield,
};

}  // namespace keelbar
