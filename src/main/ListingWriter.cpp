#include "main/ListingWriter.h"

#include "model/Escaping.h"

namespace keelbar {

ListingWriter::ListingWriter(Output& out) : out_(out) {
    block_.reserve(blockSize);
}

ListingWriter::~ListingWriter() {
    write();
}

void ListingWriter::line(std::string_view name, std::string_view status,
                         const std::optional<std::string>& address) {
    block_ += Escaping::escaped(name);
    block_ += '\t';
    block_ += status;
    if (address) {
        block_ += '\t';
        block_ += Escaping::escaped(*address);
    }
    block_ += '\n';
    if (block_.size() >= blockSize) write();
}

void ListingWriter::write() {
    out_.write(block_);
    block_.clear();
}

}  // namespace keelbar
