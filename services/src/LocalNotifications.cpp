/*
 * Keeps a list of notifications to be shown at a later device time and shows the ones that have
 * come due. Send adds to the list, ShowDue takes the due ones out, and such changes are written to
 * notifications.json in the data folder. Only Reload reads that file, so it has to run before the
 * first Send; otherwise Send writes a list without the earlier entries. Nothing is shown by
 * itself: ShowDue must be called regularly.
 */
#include "services/LocalNotifications.h"

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Spawn.h"
#include "engine/log/Log.h"
#include "engine/storage/Settings.h"
#include "services/DeviceClock.h"

namespace services {
namespace {

namespace fs = std::filesystem;

struct State {
  std::vector<LocalNotification> pending;
  std::vector<LocalNotification> shown;
  std::int64_t nextId = 1;
};
State& S() {
  static State s;
  return s;
}

std::optional<fs::path> File() {
  // Without a data folder there is no file: Load reads nothing, Save writes nothing, and the list
  // lives in memory only.
  const auto dir = engine::Settings::Get("dataDir");
  if (!dir) return std::nullopt;
  return fs::path(*dir) / "notifications.json";
}

std::string Str(const rapidjson::Value& o, const char* key) {
  auto it = o.FindMember(key);
  return it != o.MemberEnd() && it->value.IsString() ? it->value.GetString() : "";
}

void Load() {
  S().pending.clear();
  const auto file = File();
  if (!file) return;
  std::ifstream in(*file);
  if (!in) return;
  std::stringstream text;
  text << in.rdbuf();
  rapidjson::Document doc;
  doc.Parse(text.str().c_str());
  if (doc.HasParseError() || !doc.IsArray()) {
    engine::log::Error("The kept notifications in {} cannot be read; they are dropped.",
                       file->string());
    return;
  }
  for (const auto& o : doc.GetArray()) {
    if (!o.IsObject() || !o.HasMember("fireAt") || !o["fireAt"].IsInt64()) continue;
    LocalNotification n;
    n.id = o.HasMember("id") && o["id"].IsInt64() ? o["id"].GetInt64() : S().nextId;
    n.title = Str(o, "title");
    n.body = Str(o, "body");
    n.smallIcon = Str(o, "smallIcon");
    n.largeIcon = Str(o, "largeIcon");
    n.intentData = Str(o, "intentData");
    n.fireAt = o["fireAt"].GetInt64();
    // Keeps nextId above each id read, so that a new id does not match a kept one: after an entry
    // with id 7 it is 8, and an entry without an id then takes 8 and moves it to 9.
    S().nextId = std::max(S().nextId, n.id + 1);
    S().pending.push_back(std::move(n));
  }
}

void Save() {
  const auto file = File();
  if (!file) return;
  rapidjson::StringBuffer out;
  rapidjson::PrettyWriter<rapidjson::StringBuffer> w(out);
  w.StartArray();
  for (const auto& n : S().pending) {
    w.StartObject();
    w.Key("id");
    w.Int64(n.id);
    for (auto [key, value] :
         {std::pair{"title", &n.title}, std::pair{"body", &n.body},
          std::pair{"smallIcon", &n.smallIcon}, std::pair{"largeIcon", &n.largeIcon},
          std::pair{"intentData", &n.intentData}}) {
      w.Key(key);
      w.String(value->c_str(), static_cast<rapidjson::SizeType>(value->size()));
    }
    w.Key("fireAt");
    w.Int64(n.fireAt);
    w.EndObject();
  }
  w.EndArray();
  // The text goes to a side file that then takes the old one's place by a rename, so a stop
  // halfway through writing leaves the old list readable. The block closes the stream before the
  // rename.
  const fs::path tmp = file->string() + ".tmp";
  {
    std::ofstream f(tmp, std::ios::trunc);
    f << out.GetString() << "\n";
    if (!f) {
      engine::log::Error("The notifications cannot be kept in {}.", file->string());
      return;
    }
  }
  std::error_code ec;
  fs::rename(tmp, *file, ec);
  if (ec)
    engine::log::Error("The notifications cannot be kept in {}: {}", file->string(), ec.message());
}

void Show(const LocalNotification& n) {
  engine::log::Info("Notification: {} - {}", n.title, n.body);
  if (HasDisplay()) SpawnDetached({"notify-send", "--app-name=Velmora", n.title, n.body});
  S().shown.push_back(n);
}

}  // namespace

void LocalNotifications::Initialize(bool cancelPending) {
  if (!cancelPending) return;
  if (S().pending.empty()) return;
  S().pending.clear();
  Save();
}

std::int64_t LocalNotifications::Send(LocalNotification n, double delaySeconds) {
  n.id = S().nextId++;
  // The fraction of the delay is cut off: 2.9 becomes 2 seconds.
  n.fireAt = DeviceClock::Now() + static_cast<std::int64_t>(delaySeconds);
  S().pending.push_back(n);
  Save();
  return n.id;
}

std::vector<LocalNotification> LocalNotifications::Pending() {
  return S().pending;
}

void LocalNotifications::ShowDue() {
  if (S().pending.empty()) return;
  const std::int64_t now = DeviceClock::Now();
  // Those still waiting move to the front and the due ones to the back, each group in its old
  // order. At time 100, the fire times 90, 120, 100 become 120, 90, 100, and the last two are due.
  auto due = std::stable_partition(S().pending.begin(), S().pending.end(),
                                   [now](const LocalNotification& n) { return n.fireAt > now; });
  if (due == S().pending.end()) return;
  std::vector<LocalNotification> toShow(due, S().pending.end());
  S().pending.erase(due, S().pending.end());
  // Saved before anything is shown, so that a notification already shown does not come up again
  // after a restart.
  Save();
  for (const auto& n : toShow) Show(n);
}

const std::vector<LocalNotification>& LocalNotifications::Shown() {
  return S().shown;
}

void LocalNotifications::Reload() {
  S() = State{};
  Load();
}

}  // namespace services
