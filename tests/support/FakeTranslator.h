#pragma once
// A translation whose catalogue the test writes: the texts it holds come back as given, every
// other one in English, as gettext gives a text its catalogue lacks.

#include <map>
#include <string>

#include "model/Translator.h"

namespace keelbar::testing {

class FakeTranslator : public Translator {
  public:
    std::map<std::string, std::string> catalogue;

  protected:
    std::string lookup(const char* english) const override {
        const auto found = catalogue.find(english);
        return found == catalogue.end() ? std::string(english) : found->second;
    }
};

}  // namespace keelbar::testing
