#pragma once
// Names each case of a parameterised test after its table row's `what`, with every character
// that a test name cannot hold made an underscore.

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace keelbar::testing {

struct NamedByWhat {
    template <typename Row>
    std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
        std::string name = info.param.what;
        for (char& c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        }
        return name;
    }
};

}  // namespace keelbar::testing
