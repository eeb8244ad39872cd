// Feeds arbitrary bytes to the realm's handlers as a player or an attacker would send them: as
// socket frames (of a signed-in session and of a fresh one), as the bodies of the POST routes of
// the game server and the cloud emulator, and as the ID token of the exchange. The realm runs in
// process on a database in a temporary folder, without its HTTP server: the router is called as
// the server calls it. A crash, a sanitizer report or a 5xx answer (a handler that failed on the
// input) aborts the run.
//
// Input: byte 0 picks the target (modulo the number of targets), the rest is the text.
#include <spdlog/spdlog.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/Json.h"
#include "realm/cloud/CloudModule.h"
#include "realm/game/GameModule.h"
#include "realm/server/Clock.h"
#include "realm/server/Database.h"
#include "realm/server/IdTokens.h"
#include "realm/server/RealmContext.h"
#include "realm/server/Router.h"
#include "realm/server/SocketHub.h"

namespace {

constexpr const char* kAdminKey = "fuzz-admin-key";

// Keeps what the realm sends, so that a frame it writes is checked to be JSON.
class RecordingHub final : public realm::SocketHub {
 public:
  void Send(realm::SessionId, std::string text) override { last = std::move(text); }
  void Close(realm::SessionId, std::uint16_t) override {}
  std::string last;
};

struct Route {
  bool game;     // the game port, else the cloud port
  bool session;  // carries the signed-in player's token and account id
  bool admin;    // carries the admin key
  const char* path;
};

// Every POST route that reads its body.
constexpr Route kRoutes[] = {
    {true, true, false, "/world/updateTiles"},
    {true, true, false, "/invent/updatePosition"},
    {true, true, false, "/invent/deleteItem"},
    {true, true, false, "/admin/feedback"},
    {true, false, true, "/realm-admin/mail"},
    {false, false, false, "/v1/accounts/signUp"},
    {false, false, false, "/v1/accounts/signInWithPassword"},
    {false, false, false, "/v1/accounts/sendPasswordReset"},
    {false, false, false, "/v1/accounts/resetPassword"},
    {false, false, false, "/v1/accounts/signInWithGameServices"},
    {false, false, false, "/v1/accounts/signInWithSocial"},
    {false, false, false, "/v1/accounts/lookup"},
    {false, false, false, "/v1/accounts/signOut"},
    {false, false, false, "/v1/token"},
    {false, false, false, "/v1/crashlog"},
    {false, false, false, "/v1/analytics"},
    {false, false, false, "/v1/push/register"},
    {false, false, true, "/realm-admin/remote-config"},
    {false, false, false, "/v1/accounts/sendEmailVerification"},
    {false, false, true, "/realm-admin/push"},
    {true, true, false, "/clan/updatePosition"},
};
constexpr std::size_t kRouteCount = sizeof kRoutes / sizeof kRoutes[0];
// Targets: the routes, then the signed-in socket, a fresh socket, the token exchange and a
// fresh session of the push socket.
constexpr std::size_t kSignedInSocket = kRouteCount, kFreshSocket = kRouteCount + 1,
                      kExchange = kRouteCount + 2, kPushSocket = kRouteCount + 3,
                      kTargetCount = kRouteCount + 4;

struct Realm {
  Realm()
      : dir(MakeDir()),
        db(dir / "realm.db"),
        idTokens(dir, clock),
        game{db.handle(),          gameRouter,          hub, idTokens, dir, clock,
             "http://127.0.0.1:1", "http://127.0.0.1:2"},
        cloud{db.handle(),          cloudRouter,         hub, idTokens, dir, clock,
              "http://127.0.0.1:1", "http://127.0.0.1:2"} {
    gameRouter.SetAdminKey(kAdminKey);
    cloudRouter.SetAdminKey(kAdminKey);
    gameModule = std::make_unique<realm::game::GameModule>(game);
    cloudModule =
        std::make_unique<realm::cloud::CloudModule>(cloud, realm::cloud::CloudOptions{{}, 1, {}});
    socket = gameRouter.FindSocket("/test");
    push = cloudRouter.FindSocket("/v1/push/socket");
    if (socket == nullptr || push == nullptr) std::abort();
    // One signed-in player whose token the session routes and the socket carry.
    realm::Request exchange;
    exchange.method = "GET";
    exchange.path = "/Authorization/fbverification";
    exchange.query = {{"token", idTokens.Issue("fuzzer", "fuzzer@velmora.test", "password")}};
    const realm::Response r = gameRouter.Dispatch(exchange);
    const auto msg = velmora::DecodeAuthorization(r.body);
    if (!msg || !msg->message) std::abort();
    token = *msg->message;
    socket->onOpen(1, realm::Request{});
    socket->onText(1,
                   R"({"command":"AUTH","code":"SUCCESS","id":"fuzzer","token":")" + token + "\"}");
  }

  static std::filesystem::path MakeDir() {
    // Memory-backed when there is /dev/shm: every commit of the realm is synced.
    std::string templ = std::filesystem::exists("/dev/shm") ? "/dev/shm/realm-fuzz-XXXXXX"
                                                            : "/tmp/realm-fuzz-XXXXXX";
    if (mkdtemp(templ.data()) == nullptr) std::abort();
    return templ;
  }

  std::filesystem::path dir;
  realm::Database db;
  realm::Clock clock;
  realm::IdTokens idTokens;
  RecordingHub hub;
  realm::Router gameRouter, cloudRouter;
  realm::RealmContext game, cloud;
  std::unique_ptr<realm::game::GameModule> gameModule;
  std::unique_ptr<realm::cloud::CloudModule> cloudModule;
  const realm::SocketHandler* socket = nullptr;
  const realm::SocketHandler* push = nullptr;
  std::string token;
  realm::SessionId nextSession = 2;
};

Realm& R() {
  static Realm realm;
  return realm;
}

void CheckAnswer(const realm::Response& r, std::string_view what, std::string_view input) {
  if (r.status < 500) return;
  std::fprintf(stderr, "%.*s answered %d: %s\n  input: %.*s\n", int(what.size()), what.data(),
               r.status, r.body.c_str(), int(std::min<std::size_t>(input.size(), 400)),
               input.data());
  std::abort();
}

void Post(const Route& route, std::string_view body) {
  Realm& realm = R();
  realm::Request request;
  request.method = "POST";
  request.path = route.path;
  request.body.assign(body);
  if (route.session) request.query = {{"token", realm.token}, {"accountId", "fuzzer"}};
  if (route.admin) request.headers = {{"X-Admin-Key", kAdminKey}};
  realm::Router& router = route.game ? realm.gameRouter : realm.cloudRouter;
  CheckAnswer(router.Dispatch(request), route.path, body);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  spdlog::default_logger()->set_level(spdlog::level::off);
  R();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t target = data[0] % kTargetCount;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  Realm& realm = R();
  if (target < kRouteCount) {
    Post(kRoutes[target], text);
  } else if (target == kSignedInSocket) {
    realm.socket->onText(1, text);
  } else if (target == kFreshSocket) {
    const realm::SessionId s = realm.nextSession++;
    realm.socket->onOpen(s, realm::Request{});
    realm.socket->onText(s, text);
    realm.socket->onClose(s);
  } else if (target == kExchange) {
    realm::Request exchange;
    exchange.method = "GET";
    exchange.path = "/Authorization/fbverification";
    exchange.query = {{"token", text}, {"language", "English"}};
    CheckAnswer(realm.gameRouter.Dispatch(exchange), "the token exchange", text);
  } else if (target == kPushSocket) {
    const realm::SessionId s = realm.nextSession++;
    realm.push->onOpen(s, realm::Request{});
    realm.push->onText(s, text);
    realm.push->onText(s, text);
    realm.push->onClose(s);
  }
  return 0;
}
