/*
 * Keeps uploaded analytics events through the shared Ingest; one entry without a name throws
 * before the commit, so that upload is refused as a whole.
 */
#include "Analytics.h"

namespace realm::cloud {

void Analytics::Register() {
  Route("analytics", &Analytics::Events);
}

Response Analytics::Events(const Request& req) {
  return Ingest(req, [&](const rapidjson::Value& item, const std::string& text) {
    std::string name = Field(item, "name");
    Statement(db(), "INSERT INTO analytics_events(received_at, name, event) VALUES(?, ?, ?)")
        .Bind(1, Now())
        .Bind(2, name)
        .Bind(3, text)
        .Run();
  });
}

}  // namespace realm::cloud
