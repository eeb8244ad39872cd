#pragma once
// The admin page's account list (the outbox and the remote values have their own admin routes).
#include "CloudService.h"

namespace realm::cloud {

class Admin : public CloudService {
 public:
  using CloudService::CloudService;
  void Register() override;

 private:
  Response List(const Request& req);
};

}  // namespace realm::cloud
