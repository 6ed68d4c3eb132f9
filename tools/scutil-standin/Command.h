#pragma once
// One checked request to the stand-in: a tool command of `--nc` or a scenario command of
// `--standin`, with its arguments.

#include <optional>
#include <string>

#include "tools/scutil-standin/Behaviour.h"

namespace keelbar::standin {

struct Command {
    enum class Kind {
        list,          // --nc list
        status,        // --nc status ID
        start,         // --nc start ID
        stop,          // --nc stop ID
        add,           // --standin add NAME [--address A] [--id ID]
        remove,        // --standin remove ID|NAME
        rename,        // --standin rename ID|NAME NEWNAME
        setBehaviour,  // --standin set ID|NAME behaviour B
        setAddress,    // --standin set ID|NAME address A
        delay,         // --standin delay SECONDS
        reset,         // --standin reset
        show,          // --standin show
    };

    Kind kind = Kind::list;
    std::string target;                  // the identifier, or for --standin the identifier or name
    std::string name;                    // the name of add and rename
    std::optional<std::string> address;  // the address of add and set address
    std::optional<std::string> id;       // the identifier of add
    Behaviour behaviour = Behaviour::normal;
    double delay = 0;

    bool operator==(const Command&) const = default;
};

}  // namespace keelbar::standin
