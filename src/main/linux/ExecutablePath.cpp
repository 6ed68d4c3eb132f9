/*
 * Reads the link without throwing, so a failure reaches the caller as an empty string.
 */
#include "main/linux/ExecutablePath.h"

#include <filesystem>
#include <system_error>

namespace keelbar {

std::string executablePath() {
    std::error_code error;
    const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

}  // namespace keelbar
