#pragma once
// The command line's listing: a line for each configuration, its name, its status and, while
// it is connected, its address, separated by tabs. What the back end named is escaped
// (`Escaping`), so that a line always has its fields. The lines are written to the output in
// blocks as they are made, so that a long listing is never held whole.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "model/Output.h"

namespace keelbar {

class ListingWriter {
  public:
    explicit ListingWriter(Output& out);
    // Writes the lines not yet written.
    ~ListingWriter();
    ListingWriter(const ListingWriter&) = delete;
    ListingWriter& operator=(const ListingWriter&) = delete;

    void line(std::string_view name, std::string_view status,
              const std::optional<std::string>& address);

  private:
    // The lines are passed on to the output once they hold this much.
    static constexpr std::size_t blockSize = std::size_t{64} << 10;

    void write();

    Output& out_;
    std::string block_;
};

}  // namespace keelbar
