/*
 * Sends the lines appended to two JSON-lines files in the data folder to their cloud endpoints,
 * batch by batch. Pump starts a round every 30 seconds through Flush, which runs Upload once for
 * each stream. A ".sent" marker beside each file holds the byte offset already dealt with, and
 * Upload reads on from there. The offset of a posted batch is saved only when the post succeeded,
 * so a failed batch is read and sent again.
 */
#include "services/ReportUpload.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "CloudRequest.h"
#include "engine/core/Time.h"
#include "engine/log/Log.h"
#include "engine/storage/Settings.h"

namespace services {
namespace {

namespace fs = std::filesystem;

constexpr double kRoundSeconds = 30;
// Checked before each line is read, so a batch can pass this by the length of its last line.
constexpr std::size_t kMaxBatchBytes = 4 * 1024 * 1024;

struct Stream {
  const char* file;
  std::string path;
  bool analytics;
  bool busy = false;
};

struct State {
  Stream streams[2] = {{"crashlog.jsonl", detail::CloudPath("crashlog"), false},
                       {"analytics.jsonl", detail::CloudPath("analytics"), true}};
  double nextRound = -1;
};
State& S() {
  static State s;
  return s;
}

std::uintmax_t SentOffset(const fs::path& marker) {
  std::ifstream in(marker);
  std::uintmax_t v = 0;
  in >> v;
  // A missing or unreadable marker counts as nothing sent, so the file goes out from its start.
  return in ? v : 0;
}

void SaveOffset(const fs::path& marker, std::uintmax_t offset) {
  // Written aside and then renamed over the marker, so a stop halfway through writing leaves the
  // old number whole.
  const fs::path tmp = marker.string() + ".tmp";
  {
    std::ofstream out(tmp, std::ios::trunc);
    out << offset;
  }
  std::error_code ec;
  fs::rename(tmp, marker, ec);
}

// The analytics endpoint names an event "name"; the log writes it as "event".
void Rename(rapidjson::Value& entry, rapidjson::Document::AllocatorType& alloc) {
  auto it = entry.FindMember("event");
  if (it == entry.MemberEnd() || entry.HasMember("name")) return;
  // The value is copied before RemoveMember, which makes the iterator useless.
  rapidjson::Value value(it->value, alloc);
  entry.RemoveMember("event");
  entry.AddMember("name", value, alloc);
}

void Upload(Stream& stream) {
  if (stream.busy) return;
  const auto dir = engine::Settings::Get("dataDir");
  if (!dir || detail::CloudBase().empty()) return;
  const fs::path file = fs::path(*dir) / stream.file;
  const fs::path marker = file.string() + ".sent";
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(file, ec);
  if (ec) return;
  std::uintmax_t from = SentOffset(marker);
  if (from > size) from = 0;  // the file was started anew
  if (from == size) return;

  std::ifstream in(file, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(from));
  rapidjson::Document list(rapidjson::kArrayType);
  std::uintmax_t reached = from;
  std::string line;
  while (reached - from < kMaxBatchBytes && std::getline(in, line)) {
    if (in.eof()) break;  // a line still being written
    // A line of 10 characters moves the offset by 11, its newline included. This comes before
    // parsing, so a broken line is stepped over and not met again.
    reached += line.size() + 1;
    rapidjson::Document entry(&list.GetAllocator());
    entry.Parse(line.c_str(), line.size());
    if (entry.HasParseError() || !entry.IsObject()) continue;
    if (stream.analytics) Rename(entry, list.GetAllocator());
    list.PushBack(rapidjson::Value(entry, list.GetAllocator()), list.GetAllocator());
  }
  if (reached == from) return;
  // Only unusable lines were read: step past them without a request, or every round would start at
  // them again.
  if (list.Empty()) return SaveOffset(marker, reached);
  rapidjson::StringBuffer body;
  rapidjson::Writer<rapidjson::StringBuffer> w(body);
  list.Accept(w);
  stream.busy = true;
  // The streams sit in the static State, so the pointer still holds when the answer comes after
  // Upload has returned.
  Stream* s = &stream;
  detail::CloudPost(stream.path, body.GetString(), [s, marker, reached](detail::CloudAnswer& a) {
    s->busy = false;
    if (!a.ok) {
      engine::log::Warning("Uploading {} failed, retrying later: {}", s->file, a.message);
      return;
    }
    SaveOffset(marker, reached);
  });
}

}  // namespace

void ReportUpload::Pump() {
  const double now = engine::Time::realtimeSinceStartup();
  // The first call only starts the clock: at 5 seconds it sets the first round for 35.
  if (S().nextRound < 0) S().nextRound = now + kRoundSeconds;
  if (now < S().nextRound) return;
  S().nextRound = now + kRoundSeconds;
  Flush();
}

void ReportUpload::Flush() {
  for (Stream& s : S().streams) Upload(s);
}

bool ReportUpload::Uploading() {
  for (const Stream& s : S().streams)
    if (s.busy) return true;
  return false;
}

void ReportUpload::Reset() {
  S() = State{};
}

}  // namespace services
