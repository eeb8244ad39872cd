/*
 * Hands out a new random token per registration and stores only its SHA-256 hash, so the token
 * can't be read back later; a request without a uid is kept with an empty one.
 */
#include "Push.h"

#include "realm/server/Encoding.h"

namespace realm::cloud {

void Push::Register() {
  Route("pushRegister", &Push::PushRegister);
}

Response Push::PushRegister(const Request& req) {
  auto doc = ParseObject(req);
  std::string token = RandomToken();
  Statement(db(), "INSERT INTO push_registrations(token_hash, uid, registered_at) VALUES(?, ?, ?)")
      .Bind(1, Sha256Hex(token))
      .Bind(2, OptionalField(doc, "uid").value_or(""))
      .Bind(3, Now())
      .Run();
  return JsonAnswer([&](Writer& w) {
    w.StartObject();
    Str(w, "token", token);
    w.EndObject();
  });
}

}  // namespace realm::cloud
