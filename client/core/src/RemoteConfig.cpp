/*
 * Fetches the remote settings and copies the ones used here into Configuration.
 * InitializeRemoteConfig sets empty defaults and starts the fetch; FetchComplete is its callback
 * and, on success, activates the values before reading them. With another status it returns early,
 * and Configuration keeps what it had.
 */
#include "client/core/RemoteConfig.h"

#include "client/core/Configuration.h"
#include "engine/log/Log.h"
#include "services/RemoteValues.h"

namespace velmora {
namespace {

// What the last fetch's status says, and, on success, the values taken.
void FetchComplete(const services::Task<bool>& task) {
  // The task's own result is only logged; whether values are taken depends on lastFetchStatus
  // below.
  if (task.IsCanceled()) {
    engine::log::Info("Fetch canceled.");
  } else if (task.IsFaulted()) {
    engine::log::Info("Fetch encountered an error.");
  } else {
    engine::log::Info("Fetch completed successfully!");
  }
  const services::ConfigInfo& info = services::RemoteValues::Info();
  switch (info.lastFetchStatus) {
    case services::LastFetchStatus::Pending:
      engine::log::Info("Latest Fetch call still pending.");
      return;
    case services::LastFetchStatus::Failure:
      switch (info.lastFetchFailureReason) {
        case services::FetchFailureReason::Throttled:
          engine::log::Info("Fetch throttled until {}", services::FormatUtc(info.throttledEndTime));
          return;
        case services::FetchFailureReason::Error:
          engine::log::Info("Fetch failed for unknown reason");
          return;
        case services::FetchFailureReason::Invalid:
          return;
      }
      return;
    case services::LastFetchStatus::Success:
      break;
  }
  // Has to come before the reads, since fetched values take effect only once they are activated.
  services::RemoteValues::Activate();
  engine::log::Info("Remote data loaded and ready (last fetch time {}).",
                    services::FormatUtc(info.fetchTime));
  Configuration::pass = services::RemoteValues::GetString("pass");
  // Registered with the log as soon as the value is known, before the lines that follow are
  // logged.
  engine::log::RegisterSecret(Configuration::pass);
  const std::int64_t ads = services::RemoteValues::GetLong("AdsCount");
  // The service delivers 64 bits and the setting holds 32, so the count is narrowed explicitly.
  Configuration::countBattleForADS = static_cast<std::int32_t>(ads);
  engine::log::Info("AdsCount: {}", services::RemoteValues::GetString("AdsCount"));
}

}  // namespace

void RemoteConfig::InitializeRemoteConfig() {
  engine::log::Info("Remote config start!");
  services::RemoteValues::SetDefaults({});
  engine::log::Info("Remote config ready!");
  FetchRemote();
}

void RemoteConfig::FetchRemote() {
  engine::log::Info("Fetching data...");
  services::RemoteValues::Fetch(0, FetchComplete);
}

}  // namespace velmora
