#pragma once
// The file store: download addresses for bucket paths and the objects themselves, from the store
// folder or, for a path it lacks, the built bundles.
#include "CloudService.h"

namespace realm::cloud {

class FileStore : public CloudService {
 public:
  using CloudService::CloudService;
  void Register() override;

 private:
  // The file of the request's "path"; refuses a missing, unsafe or unknown path.
  fs::path StoreFile(const Request& req);
  Response DownloadUrl(const Request& req);
  Response Object(const Request& req);
};

}  // namespace realm::cloud
