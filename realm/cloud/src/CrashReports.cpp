/*
 * Keeps uploaded crash reports through the shared Ingest, one row per object; a missing or
 * non-text userId becomes an empty uid instead of a refusal.
 */
#include "CrashReports.h"

namespace realm::cloud {

void CrashReports::Register() {
  Route("crashlog", &CrashReports::CrashLog);
}

Response CrashReports::CrashLog(const Request& req) {
  return Ingest(req, [&](const rapidjson::Value& item, const std::string& text) {
    Statement(db(), "INSERT INTO crash_reports(received_at, uid, report) VALUES(?, ?, ?)")
        .Bind(1, Now())
        .Bind(2, OptionalField(item, "userId").value_or(""))
        .Bind(3, text)
        .Run();
  });
}

}  // namespace realm::cloud
