#pragma once
// Text written straight to a descriptor (standard output or standard error), without a stream
// or the C library's buffer: each piece whole, through short writes, interrupted calls and a
// descriptor left non-blocking by whoever opened it. A write to a pipe nobody reads raises
// SIGPIPE as any program's does; where it is ignored, that write fails. Once a write has
// failed, nothing more is written, so that a later piece cannot land after a hole.

#include <string_view>

#include "model/Output.h"

namespace keelbar {

class FileOutput final : public Output {
  public:
    // `fd` stays open: it is the caller's.
    explicit FileOutput(int fd) : fd_(fd) {}

    void write(std::string_view text) override;
    // Whether a write failed; what came after it was not written.
    bool failed() const { return failed_; }

  private:
    int fd_;
    bool failed_ = false;
};

}  // namespace keelbar
