// RenameCharacter: the player chooses the hero's name (rules in HeroNames).
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <memory>

#include "base/Log.h"
#include "protocol/Json.h"
#include "realm/game/GameRoutes.h"
#include "realm/game/HeroNames.h"

namespace realm::game {

namespace {

// A refusal carries the realm's error form and, for the client's rename window, a ResponseBase.
Response Refuse(int status, std::string_view code, std::string_view text) {
  rapidjson::StringBuffer b;
  rapidjson::Writer<rapidjson::StringBuffer> w(b);
  w.StartObject();
  w.Key("error");
  // The sizes are passed along because a string_view need not end in a zero byte.
  w.String(code.data(), static_cast<rapidjson::SizeType>(code.size()));
  w.Key("message");
  w.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
  w.Key("code");
  w.String("ERROR");
  w.Key("description");
  w.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
  w.EndObject();
  return Response::Json(status, b.GetString());
}

}  // namespace

// The handler holds the shared_ptr, so the name store lives as long as the route. Migrate runs
// before the route is registered, so the unique index exists by the time Rename can be called
// through it.
void RegisterHeroNameOperations(Game& game, OperationRoutes& routes) {
  auto names = std::make_shared<HeroNames>(game.realm.db);
  names->Migrate();
  routes.Handle("RenameCharacter", [&game, names](const OperationCall& call) {
    // The body repeats the account id of the call; the new name comes separately, as the "name"
    // parameter read below.
    if (call.request.body != call.accountId)
      return Refuse(400, "bad_body", "The body must be your account id.");
    const RenameStatus status = names->Rename(call.accountId, call.Text("name"));
    if (status != RenameStatus::Renamed) {
      const RenameRefusal r = HeroNames::Refusal(status);
      return Refuse(r.status, r.code, r.text);
    }
    base::log::Info("Account {} named its hero", call.accountId);
    // Pushed after Rename has returned Renamed, so its transaction is already committed when the
    // hero goes out.
    game.realtime.PushHero(call.accountId);
    velmora::ResponseBase answer;
    answer.code = velmora::Code::SUCCESS;
    return Response::Json(200, velmora::Encode(answer));
  });
}

}  // namespace realm::game
