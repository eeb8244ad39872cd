#pragma once
// Remote values: the entries the client fetches ("pass", "AdsCount" ...), seeded on first start and
// changed from the admin page.
#include "CloudService.h"

namespace realm::cloud {

class RemoteValues : public CloudService {
 public:
  using CloudService::CloudService;
  void Register() override;

  // The first start's values: a random payload password and 5 battles between adverts.
  void SeedRemoteConfig();

 private:
  Response RemoteConfig(const Request& req);
  static void CheckRemoteValue(const std::string& key, const std::string& value);
  Response SetRemote(const Request& req);
};

}  // namespace realm::cloud
