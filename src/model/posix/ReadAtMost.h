#pragma once
// Reading a descriptor into a buffer of a fixed size: until it is full, the end, or an error.

#include <cstddef>

namespace keelbar {

// Reads from `fd` into `buffer` until `size` bytes are in, the end of the file, or an error
// other than an interruption; returns how many bytes were read.
std::size_t readAtMost(int fd, char* buffer, std::size_t size);

}  // namespace keelbar
