#pragma once
// A fresh folder below the system's temporary folder, removed with everything in it.

#include <string>

namespace keelbar {

class TemporaryFolder {
  public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& path() const { return path_; }
    // Writes `contents` into the file at `relative`, making its folders.
    std::string write(const std::string& relative, const std::string& contents) const;
    std::string read(const std::string& relative) const;

  private:
    std::string path_;
};

}  // namespace keelbar
