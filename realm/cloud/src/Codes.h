#pragma once
// One-use codes mailed to a player (e-mail verification, password reset): stored hashed, valid
// for three days.
#include "CloudService.h"

namespace realm::cloud {

class Codes : public CloudService {
 public:
  using CloudService::CloudService;
  void Register() override {}

  // A fresh code of that kind for the account.
  std::string NewCode(const std::string& uid, std::string_view kind);
  // The account the code was made for; the code is used up. Refuses an unknown, used or expired
  // code.
  std::string TakeCode(const std::string& code, std::string_view kind);
};

}  // namespace realm::cloud
