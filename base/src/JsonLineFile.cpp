/*
 * Guards one output stream with a mutex, so lines from several threads land whole, one after
 * another.
 */
#include "JsonLineFile.h"

namespace base::log::detail {

bool JsonLineFile::Open(const std::filesystem::path& path) {
  std::lock_guard lock(mutex_);
  // Opening a stream that is already open fails, hence the close first.
  if (out_.is_open()) out_.close();
  out_.open(path, std::ios::out | std::ios::app | std::ios::binary);
  return out_.is_open();
}

void JsonLineFile::Close() {
  std::lock_guard lock(mutex_);
  if (out_.is_open()) out_.close();
}

void JsonLineFile::Append(std::string_view jsonLine) {
  std::lock_guard lock(mutex_);
  if (!out_.is_open()) return;
  out_ << jsonLine << '\n';
  out_.flush();
}

}  // namespace base::log::detail
