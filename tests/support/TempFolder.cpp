/*
 * Makes a uniquely named folder on construction, fills it through Write and deletes the whole tree
 * on destruction.
 */
#include "TempFolder.h"

#include <stdlib.h>

#include <fstream>
#include <stdexcept>

namespace velmora_test {

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "velmora-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so afterwards the string holds the real name.
  if (mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("no temporary folder can be made under " + pattern);
  path_ = pattern;
}

TempFolder::~TempFolder() {
  // A destructor must not throw, so removal errors are dropped.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempFolder::Write(const std::filesystem::path& relative,
                                        const std::string& text) const {
  const std::filesystem::path file = path_ / relative;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
  return file;
}

}  // namespace velmora_test
