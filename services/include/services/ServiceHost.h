#pragma once
// The services' link to the frame loop. One ServiceHost lives beside the Engine for a session of
// the game: it owns the HTTP client every service shares, pumps it once per frame together with
// the due local notifications and the report uploads, and starts each service from what is
// remembered on the device (a new host is a new start of the game). Destroying it drops pending
// requests without their continuations. Main thread only.
#include <memory>

#include "engine/net/HttpClient.h"

namespace engine {
class Engine;
}

namespace services {

class ServiceHost {
 public:
  explicit ServiceHost(engine::Engine& engine);
  ~ServiceHost();
  ServiceHost(const ServiceHost&) = delete;
  ServiceHost& operator=(const ServiceHost&) = delete;

  // The running host, or null.
  static ServiceHost* Current();
  engine::net::HttpClient& http() { return http_; }

 private:
  engine::Engine& engine_;
  engine::net::HttpClient http_;
  int pump_ = 0;
};

}  // namespace services
