/*
 * Holds three maps of text values in one process-wide State: the defaults, the last fetched answer
 * and the active set that lookups read. Fetch fills only the fetched map, and Activate then copies
 * it over the active one, so a lookup never changes just because an answer arrived. GetString asks
 * the active map first and the defaults second, and GetLong parses what GetString returns. The
 * status kept for Info also steers Fetch, which can answer from the cache or refuse while
 * throttled.
 */
#include "services/RemoteValues.h"

#include <charconv>
#include <ctime>

#include "CloudRequest.h"
#include "services/DeviceClock.h"

namespace services {
namespace {

constexpr std::int64_t kThrottleSeconds = 60;

struct State {
  std::map<std::string, std::string> defaults, fetched, active;
  bool fetchedNew = false;
  // Requests sent but not answered yet. Fetch does not turn away a second call while one is
  // pending, so this can be more than one.
  int inFlight = 0;
  ConfigInfo info;
};
State& S() {
  static State s;
  return s;
}

void Fail(FetchFailureReason reason) {
  S().info.lastFetchStatus = LastFetchStatus::Failure;
  S().info.lastFetchFailureReason = reason;
}

// Takes {"entries":{key:text,...}}; false when the answer has no such object.
bool TakeEntries(const rapidjson::Value& answer) {
  auto entries = answer.FindMember("entries");
  if (entries == answer.MemberEnd() || !entries->value.IsObject()) return false;
  // Built aside and moved in whole: a new answer replaces the earlier fetched values and is not
  // merged with them, so a key it lacks is gone after the next Activate.
  std::map<std::string, std::string> values;
  for (const auto& m : entries->value.GetObject()) {
    // Entries that are not text are skipped one by one: {"a":"1","b":2} yields only a.
    if (!m.value.IsString()) continue;
    values[m.name.GetString()] = std::string(m.value.GetString(), m.value.GetStringLength());
  }
  S().fetched = std::move(values);
  S().fetchedNew = true;
  return true;
}

}  // namespace

void RemoteValues::SetDefaults(std::map<std::string, std::string> defaults) {
  S().defaults = std::move(defaults);
}

void RemoteValues::Fetch(double cacheSeconds, std::function<void(const Task<bool>&)> done) {
  const std::int64_t now = DeviceClock::Now();
  ConfigInfo& info = S().info;
  // After a success at 1000 with cacheSeconds 300, a call at 1299 is answered without a request
  // and one at 1300 sends one. Zero or less skips the cache.
  if (info.lastFetchStatus == LastFetchStatus::Success && cacheSeconds > 0 &&
      now - info.fetchTime < cacheSeconds)
    return done(Task<bool>::Done(true));
  if (info.lastFetchStatus == LastFetchStatus::Failure &&
      info.lastFetchFailureReason == FetchFailureReason::Throttled && now < info.throttledEndTime)
    return done(
        Task<bool>::Failed("fetches are throttled until " + FormatUtc(info.throttledEndTime)));
  info.lastFetchStatus = LastFetchStatus::Pending;
  ++S().inFlight;
  detail::CloudGet(
      detail::CloudPath("remoteConfig"), [done = std::move(done)](detail::CloudAnswer& a) {
        // While a later fetch is still on its way, the last fetch's status stays Pending.
        const bool later = --S().inFlight > 0;
        if (a.ok && TakeEntries(a.json)) {
          S().info.lastFetchStatus = later ? LastFetchStatus::Pending : LastFetchStatus::Success;
          S().info.fetchTime = DeviceClock::Now();
          return done(Task<bool>::Done(true));
        }
        if (a.status == 429) {
          Fail(FetchFailureReason::Throttled);
          // With no other fetch in flight, a 429 at 1000 makes Fetch fail at once up to 1059 and
          // send again from 1060.
          S().info.throttledEndTime = DeviceClock::Now() + kThrottleSeconds;
        } else if (a.status == 0 || a.status >= 500) {
          Fail(FetchFailureReason::Error);
        } else {
          // An answer that arrived well but has no entries object ends here too, with a status
          // such as 200.
          Fail(FetchFailureReason::Invalid);
        }
        if (later) S().info.lastFetchStatus = LastFetchStatus::Pending;
        done(Task<bool>::Failed(a.ok ? "the remote values could not be read" : a.message));
      });
}

bool RemoteValues::Activate() {
  if (!S().fetchedNew) return false;
  S().active = S().fetched;
  // A second Activate returns false until another fetch has brought values.
  S().fetchedNew = false;
  return true;
}

const ConfigInfo& RemoteValues::Info() {
  return S().info;
}

std::string RemoteValues::GetString(const std::string& key) {
  if (auto it = S().active.find(key); it != S().active.end()) return it->second;
  if (auto it = S().defaults.find(key); it != S().defaults.end()) return it->second;
  return "";
}

std::int64_t RemoteValues::GetLong(const std::string& key) {
  const std::string text = GetString(key);
  std::int64_t v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The whole text must be a number in range: "12" gives 12, while "12a", " 12", "+5", an empty
  // text and an overflow all give 0.
  return ec == std::errc() && end == text.data() + text.size() ? v : 0;
}

void RemoteValues::Reset() {
  S() = State{};
}

std::string FormatUtc(std::int64_t unixSeconds) {
  const std::time_t t = static_cast<std::time_t>(unixSeconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S UTC", &tm);
  return buf;
}

}  // namespace services
