#pragma once
// Keelbar's own folder, opened to work relative to it: made with mode 0700 when missing (its
// parent must exist), never opened through a symbolic link, and kept only once the folder
// opened is the user's alone. The checks are on the open folder, so what is made or opened
// in it afterwards (openat) is in the folder checked, whatever its path has become since.

#include <filesystem>

namespace keelbar {

class PrivateFolder {
  public:
    enum class Failure {
        none,
        // `error` tells why.
        cannotMake,
        cannotOpen,
        symbolicLink,
        notAFolder,
        foreignOwner,
        // `mode` tells how.
        openToOthers,
    };

    explicit PrivateFolder(const std::filesystem::path& folder);
    ~PrivateFolder();
    PrivateFolder(PrivateFolder&& other) noexcept;
    PrivateFolder& operator=(PrivateFolder&& other) noexcept;
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    // The open folder; -1 unless it passed the checks.
    int fd() const { return fd_; }
    Failure failure() const { return failure_; }
    int error() const { return error_; }
    unsigned mode() const { return mode_; }

  private:
    void fail(Failure failure, int error = 0);

    int fd_ = -1;
    Failure failure_ = Failure::none;
    int error_ = 0;
    unsigned mode_ = 0;
};

}  // namespace keelbar
