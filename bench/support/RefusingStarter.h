#pragma once
// A connection starter that refuses every start, for measurements that never switch.

#include <string>

#include "model/ToolRunner.h"

namespace keelbar::bench {

class RefusingStarter : public ConnectionStarter {
  public:
    bool start(const std::string&) override { return false; }
};

}  // namespace keelbar::bench
