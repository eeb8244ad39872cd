#pragma once
// A player signed in to an in-process realm: its session token and its socket, authorised, and
// the pushed messages a test waits for.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "protocol/Json.h"
#include "realm/testkit/RealmHarness.h"

namespace realm::game::test {

struct SocketPlayer {
  // Signs the account in, opens its socket and sends AUTH; `lookAhead` is how many pushed
  // messages Next passes over before it gives up.
  SocketPlayer(RealmHarness& realm, std::string account, int lookAhead)
      : realm(realm),
        id(std::move(account)),
        token(realm.SignIn(id)),
        ws(std::make_unique<WsClient>(realm.port())),
        lookAhead(lookAhead) {
    ws->Send(R"({"command":"AUTH","code":"SUCCESS","stat":"STRENGTH","id":")" + id +
             R"(","token":")" + token + "\"}");
    authAnswer =
        Next([](const velmora::VelmoraMessage& m) { return m.command == velmora::Command::AUTH; });
    EXPECT_TRUE(authAnswer);
  }

  // The next message the predicate accepts; earlier ones are passed over. Null when the socket
  // goes quiet, and a failure when none of `lookAhead` messages is accepted.
  velmora::Ptr<velmora::VelmoraMessage> Next(
      const std::function<bool(const velmora::VelmoraMessage&)>& accept) {
    for (int i = 0; i < lookAhead; ++i) {
      const auto text = ws->Read();
      if (!text) return nullptr;
      const auto m = velmora::Decode<velmora::VelmoraMessage>(*text);
      if (m && accept(*m)) return m;
    }
    ADD_FAILURE() << id << ": no matching message among " << lookAhead;
    return nullptr;
  }

  // The operation's address with this player's session.
  std::string As(const std::string& path) const { return path + RealmHarness::Auth(token, id); }

  RealmHarness& realm;
  std::string id, token;
  std::unique_ptr<WsClient> ws;
  int lookAhead;
  velmora::Ptr<velmora::VelmoraMessage> authAnswer;  // the realm's answer to AUTH
};

}  // namespace realm::game::test
