/*
 * Lists the accounts as one JSON array for the admin route, streaming rows from the query into the
 * writer; uid settles ties between equal creation times.
 */
#include "Admin.h"

#include "Accounts.h"

namespace realm::cloud {

void Admin::Register() {
  Route("adminAccounts", &Admin::List);
}

Response Admin::List(const Request&) {
  return JsonAnswer([&](Writer& w) {
    w.StartArray();
    Statement q(db(), std::string(kAccountColumns) + "ORDER BY created_at, uid");
    while (q.Step()) {
      Account a = ReadAccount(q);
      w.StartObject();
      WriteUser(w, a);
      w.Key("createdAt");
      w.Int64(a.createdAt);
      w.EndObject();
    }
    w.EndArray();
  });
}

}  // namespace realm::cloud
