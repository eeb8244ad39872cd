#pragma once
// An append-only file of JSON lines. Each line is flushed as it is written so that a crash right
// after a report keeps it. Thread-safe.
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string_view>

namespace base::log::detail {

class JsonLineFile {
 public:
  // Returns false (and leaves the file closed) when the file cannot be opened.
  bool Open(const std::filesystem::path& path);
  void Close();
  // Dropped when the file is not open.
  void Append(std::string_view jsonLine);

 private:
  std::mutex mutex_;
  std::ofstream out_;
};

// The crash-log and analytics files, opened and closed by log::Init and log::Shutdown.
void OpenReportFiles(const std::filesystem::path& dataDir);
void CloseReportFiles();

}  // namespace base::log::detail
