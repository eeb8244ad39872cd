/*
 * Records mails as database rows in place of sending them and lists them for the admin route,
 * bodies included.
 */
#include "Outbox.h"

namespace realm::cloud {

void Outbox::Register() {
  Route("adminOutbox", &Outbox::List);
}

void Outbox::Mail(std::string_view recipient, std::string_view kind, std::string_view subject,
                  std::string_view body) {
  // Runs on the shared connection, so when the caller has a transaction open the mail is kept or
  // dropped with it.
  Statement(db(),
            "INSERT INTO outbox(recipient, kind, subject, body, created_at) "
            "VALUES(?, ?, ?, ?, ?)")
      .Bind(1, recipient)
      .Bind(2, kind)
      .Bind(3, subject)
      .Bind(4, body)
      .Bind(5, Now())
      .Run();
}

Response Outbox::List(const Request&) {
  return JsonAnswer([&](Writer& w) {
    w.StartArray();
    // created_at holds whole seconds, so sorting by it would leave mails of the same second in no
    // fixed order.
    Statement q(db(),
                "SELECT id, recipient, kind, subject, body, created_at FROM outbox ORDER BY id");
    while (q.Step()) {
      w.StartObject();
      w.Key("id");
      w.Int64(q.Int(0));
      Str(w, "to", q.Text(1));
      Str(w, "kind", q.Text(2));
      Str(w, "subject", q.Text(3));
      Str(w, "body", q.Text(4));
      w.Key("createdAt");
      w.Int64(q.Int(5));
      w.EndObject();
    }
    w.EndArray();
  });
}

}  // namespace realm::cloud
