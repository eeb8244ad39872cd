#pragma once
// Analytics ingestion: the named events the client uploads, each kept as sent.
#include "CloudService.h"

namespace realm::cloud {

class Analytics : public CloudService {
 public:
  using CloudService::CloudService;
  void Register() override;

 private:
  Response Events(const Request& req);
};

}  // namespace realm::cloud
