#pragma once
// The one temporary folder of the tests: a fresh folder under the system's temporary folder,
// removed with everything in it at the end.
#include <filesystem>
#include <string>

namespace velmora_test {

class TempFolder {
 public:
  // Throws std::runtime_error when no folder can be made.
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Writes `text` to the file `relative` inside the folder, making its folders first; returns
  // the file.
  std::filesystem::path Write(const std::filesystem::path& relative, const std::string& text) const;

 private:
  std::filesystem::path path_;
};

}  // namespace velmora_test
