#pragma once
// The outbox: the mails the cloud would send (verification links, password-reset codes), kept in
// the database for the player and the admin page to read.
#include "CloudService.h"

namespace realm::cloud {

class Outbox : public CloudService {
 public:
  using CloudService::CloudService;
  void Register() override;

  // Keeps one mail.
  void Mail(std::string_view recipient, std::string_view kind, std::string_view subject,
            std::string_view body);

  // GET: every mail, oldest first.
  Response List(const Request& request);
};

}  // namespace realm::cloud
