/*
 * Turns each report into one JSON object and appends it to one of two line files. A report is
 * built in a buffer local to the call, so what threads share is the remembered keys and user id,
 * guarded by one mutex, and the files, which lock themselves. The setters store their value before
 * writing their own entry, so an exception recorded afterwards carries it. Values are remembered
 * as given and redacted each time they are written.
 */
#include "base/CrashLog.h"

#include <chrono>
#include <ctime>
#include <map>
#include <mutex>

#include <fmt/format.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "JsonLineFile.h"
#include "SecretFilter.h"
#include "base/Log.h"

namespace base {
namespace {

using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

struct Reports {
  log::detail::JsonLineFile crash;
  log::detail::JsonLineFile analytics;
  std::mutex mutex;  // guards keys and userId
  std::map<std::string, std::string> keys;
  std::string userId;
};

// Built on first use, so a report made while other static objects are still being set up finds it
// ready.
Reports& R() {
  static Reports reports;
  return reports;
}

// Redacts before the writer escapes, so a secret holding a quote or a backslash is still matched
// in its plain spelling.
void String(JsonWriter& w, std::string_view text) {
  const std::string clean = log::detail::SecretFilter::Instance().Redact(text);
  w.String(clean.data(), static_cast<rapidjson::SizeType>(clean.size()));
}

std::string UtcNow() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm tm{};
  // gmtime_r fills the caller's struct, where gmtime would share one static buffer between
  // threads.
  gmtime_r(&t, &tm);
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", tm.tm_year + 1900, tm.tm_mon + 1,
                     tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
}

// Writes {"time": now, ...body} as one line.
template <class Body>
void Append(log::detail::JsonLineFile& file, Body&& body) {
  rapidjson::StringBuffer buffer;
  JsonWriter w(buffer);
  w.StartObject();
  w.Key("time");
  String(w, UtcNow());
  body(w);
  w.EndObject();
  file.Append(std::string_view(buffer.GetString(), buffer.GetSize()));
}

void RecordFailure(std::string_view what) {
  auto& r = R();
  std::map<std::string, std::string> keys;
  std::string userId;
  {
    // Copied under the lock and written after it is released, so slow file output never holds up a
    // thread that sets a key.
    std::lock_guard lock(r.mutex);
    keys = r.keys;
    userId = r.userId;
  }
  Append(r.crash, [&](JsonWriter& w) {
    w.Key("type");
    w.String("exception");
    w.Key("what");
    String(w, what);
    w.Key("keys");
    w.StartObject();
    for (const auto& [k, v] : keys) {
      // RapidJSON takes a string in name position as the member's name, which lets names pass the
      // filter too.
      String(w, k);
      String(w, v);
    }
    w.EndObject();
    w.Key("userId");
    String(w, userId);
  });
}

}  // namespace

namespace log::detail {

void OpenReportFiles(const std::filesystem::path& dataDir) {
  // Pairs of pointers, since a file object holds a mutex and cannot be copied. One file failing to
  // open does not stop the other.
  for (auto [file, name] :
       {std::pair{&R().crash, "crashlog.jsonl"}, std::pair{&R().analytics, "analytics.jsonl"}}) {
    if (!file->Open(dataDir / name)) {
      Warning("Cannot open {} in {}; those reports are dropped.", name, dataDir.string());
    }
  }
}

void CloseReportFiles() {
  R().crash.Close();
  R().analytics.Close();
}

}  // namespace log::detail

void CrashLog::SetCustomKey(std::string_view key, std::string_view value) {
  {
    std::lock_guard lock(R().mutex);
    R().keys[std::string(key)] = std::string(value);
  }
  Append(R().crash, [&](JsonWriter& w) {
    w.Key("type");
    w.String("key");
    w.Key("key");
    String(w, key);
    w.Key("value");
    String(w, value);
  });
}

void CrashLog::Log(std::string_view line) {
  Append(R().crash, [&](JsonWriter& w) {
    w.Key("type");
    w.String("log");
    w.Key("message");
    String(w, line);
  });
}

void CrashLog::RecordException(const std::exception& e) {
  RecordFailure(e.what());
}
void CrashLog::RecordException(std::string_view what) {
  RecordFailure(what);
}

void CrashLog::SetUserId(std::string_view id) {
  {
    std::lock_guard lock(R().mutex);
    R().userId = std::string(id);
  }
  Append(R().crash, [&](JsonWriter& w) {
    w.Key("type");
    w.String("user");
    w.Key("id");
    String(w, id);
  });
}

void Analytics::LogEvent(std::string_view name, const Params& params) {
  Append(R().analytics, [&](JsonWriter& w) {
    w.Key("event");
    String(w, name);
    w.Key("params");
    w.StartObject();
    for (const auto& [k, v] : params) {
      String(w, k);
      String(w, v);
    }
    w.EndObject();
  });
}

}  // namespace base
