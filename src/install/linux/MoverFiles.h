#pragma once
// The file operations of the self-installation on Linux. The item operations give none on
// success, else a description of what failed in the language of the translator.

#include <ctime>
#include <optional>
#include <string>

#include "model/Translator.h"

namespace keelbar::MoverFiles {

// Whether an item, even a dangling symbolic link, stands at `path`.
bool exists(const std::string& path);
bool isWritable(const std::string& path);
// Renames `from` to `to`, which must not exist; across file systems copies and then deletes.
std::optional<std::string> move(const std::string& from, const std::string& to,
                                const Translator& translator);
// Copies the tree at `from` to `to`, which must not exist, keeping symbolic links, modes and
// times. A failed copy leaves nothing at `to`.
std::optional<std::string> copy(const std::string& from, const std::string& to,
                                const Translator& translator);
// Moves `path` into the freedesktop.org trash at `trashRoot` (its files/ and info/ folders),
// with a .trashinfo record dated `now` in local time.
std::optional<std::string> trash(const std::string& path, const std::string& trashRoot,
                                 std::time_t now, const Translator& translator);

}  // namespace keelbar::MoverFiles
