#pragma once
// Crash-log ingestion: the reports the client uploads, each kept as sent with its user id.
#include "CloudService.h"

namespace realm::cloud {

class CrashReports : public CloudService {
 public:
  using CloudService::CloudService;
  void Register() override;

 private:
  Response CrashLog(const Request& req);
};

}  // namespace realm::cloud
