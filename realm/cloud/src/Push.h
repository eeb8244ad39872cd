#pragma once
// Push registration: a device token for the client, stored hashed with its user id.
#include "CloudService.h"

namespace realm::cloud {

class Push : public CloudService {
 public:
  using CloudService::CloudService;
  void Register() override;

 private:
  Response PushRegister(const Request& req);
};

}  // namespace realm::cloud
