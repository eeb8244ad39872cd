// The battle operations and socket messages: the round choice (ReadyToBattle), the playback
// report (ReadyAllAnimation), BATTLE_REGISTRATION and BATTLE_CANCELLATION, the battle pushed
// again on signing in, the battles' admin routes, and the win counted at the battle's location. The
// rules are in Battles.
#include "realm/game/Battles.h"
#include "realm/game/GameRoutes.h"

namespace realm::game {

void RegisterBattleOperations(Game& game, OperationRoutes& routes) {
  Battles& battles = game.battles;
  routes.Handle("ReadyToBattle", [&battles](const OperationCall& call) {
    return battles.Ready(call.accountId, call.request.body);
  });
  routes.Handle("ReadyAllAnimation", [&battles](const OperationCall& call) {
    return battles.AnimationReady(call.accountId, call.Text("battleId"));
  });
  game.realtime.On(velmora::Command::BATTLE_REGISTRATION, [&battles](const Realtime::Call& c) {
    battles.OnRegistration(c.accountId, c.message.code);
  });
  game.realtime.On(velmora::Command::BATTLE_CANCELLATION,
                   [&battles](const Realtime::Call& c) { battles.OnCancellation(c.accountId); });
  game.realtime.OnSignedIn([&battles](const std::string& a) { battles.OnSignedIn(a); });
  game.realtime.OnSignedOut([&battles](const std::string& a) { battles.OnSignedOut(a); });
  battles.RegisterAdmin(game.realm.router);
  // A battle won by heroes at a location counts one win there.
  battles.OnEnded([&game](BattleEnded& e) {
    if (e.locationId != 0 && !e.winners.empty() && game.content.FindTile(e.locationId))
      game.world.AddWin(e.locationId);
  });
}

}  // namespace realm::game
