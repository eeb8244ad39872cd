#pragma once
// The catalogue of the game server's request-response operations, one method per operation.
//
//   auto* api = velmora::APIManager::Find();
//   if (api) StartCoroutine(api->isInventoryFull([this](bool full) { ... }));
//
// Each method makes its request body at once (payload encryption included) and returns the
// routine that sends it and handles the answer; the address, with the session values of that
// moment, is made when the routine starts. Start it on the calling screen's own component,
// so that leaving the screen ends a pending operation without its callback. Callbacks run on
// the main thread, at most once. A failed exchange or an answer that does not decode is logged
// and ends the operation without callback (UpgradeSkiil alone answers a failed exchange with no
// skill). Record and list answers may be none (an empty or "null" answer). Answers larger than
// 16 MiB are refused as failures.
//
// The component lives on the network holder (tag "ResourceManger") and owns the HTTP client,
// which the frame loop pumps while the component exists (its own pump); operations still waiting
// when it is destroyed never call back.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Signal.h"
#include "engine/net/HttpClient.h"
#include "protocol/Enums.h"
#include "protocol/Records.h"

namespace velmora {

// The possible drops of a location, by monster id.
// Monster id → its drops, in the order the server listed the monsters.
using DropsByMonster = std::optional<std::vector<std::pair<std::int64_t, List<Ptr<Drop>>>>>;

class APIManager : public engine::Component {
 public:
  template <class... A>
  using Callback = std::function<void(A...)>;

  APIManager();
  ~APIManager() override;

  void Awake() override;

  // The component on the network holder, or else the first one found in the running screens.
  static APIManager* Find();

  // After GetInventory has replaced the cached item list (InventoryController::inventory); the
  // inventory screen redraws from it.
  engine::Signal<> inventoryReplaced;

  const engine::net::HttpClient& http() const { return *http_; }

  // Inventory and items
  engine::Routine GetInventory();
  engine::Routine UpdateInventory(std::string body);
  engine::Routine DeleteInventoryItem(std::string body);
  engine::Routine isInventoryFull(Callback<bool> callback);
  engine::Routine isInventoryFullResetStat(Callback<bool> callback);
  engine::Routine GetAllItem(Callback<List<Ptr<Item>>> callback, std::int32_t vendorId);
  engine::Routine BuySellItem(std::string body, bool buy);

  // World and fog
  engine::Routine GetWorldTiles(Callback<List<Ptr<WorldTileInfo>>> callback);
  engine::Routine GetTile(Callback<Ptr<WorldTileInfo>> callback, std::int64_t locationId);
  // Replaces the explored-cell list (FogController::fogTiles), then calls `replaced` (the fog's
  // repaint), which may be empty.
  engine::Routine GetWorldTilesFog(Callback<> replaced);
  engine::Routine UpdateFogTiles(std::string body);
  engine::Routine GetLocatonDrop(Callback<DropsByMonster> callback, std::int64_t locationId);

  // Battle
  engine::Routine RegistrationWithNPC(bool isBoss, std::int64_t locationId);
  engine::Routine CancelBattleRegistration();
  engine::Routine GetOnBossRegistration(Callback<Ptr<BattleRegRepoResponse>> callback, bool isBoss,
                                        std::int64_t locationId);
  engine::Routine RegOnArena(Callback<bool> callback, BattleType battleType);
  // The callback may be empty.
  engine::Routine ArenaCancellation(Callback<bool> callback = {});
  engine::Routine GetArenaTop(Callback<List<Ptr<VelmoraCharacter>>> callback, ArenaLeague league);
  engine::Routine ReadyToBattle(const Battle& battle, Callback<bool> callback);
  engine::Routine ReadyAllAnimation(std::string battleId, Callback<bool> callback);
  // Drinks a potion or an elixir of the bag in the running battle; the callback receives the
  // cooldown (seconds) the realm started for that item. A refusal ends without the callback.
  engine::Routine UseItemInBattle(std::string battleId, std::int32_t itemId,
                                  Callback<std::int32_t> callback);

  // Character, stats and skills
  // A refusal (an error status) calls back with code ERROR and the server's reason; no answer
  // at all calls back with none.
  engine::Routine RenameCharacter(Callback<Ptr<ResponseBase>> callback, std::string Name);
  engine::Routine RenewHPandMP(Callback<bool> callback);
  engine::Routine GetRenewHPandMPCost(Callback<std::int32_t> callback);
  engine::Routine SetUpSkillBranch(std::int32_t branchId);
  engine::Routine GetBranchSkills(Callback<Ptr<SkillsBranchResponse>> callback,
                                  std::int32_t branchId);
  // A failed exchange calls back with no skill.
  engine::Routine UpgradeSkiil(Callback<Ptr<Skill>> callback, std::int64_t skillId,
                               bool firstLearn);

  // Avatars
  engine::Routine GetAllAvatar(Callback<List<Ptr<Avatar>>> callback);
  engine::Routine GetAvailableAvatars(Callback<List<std::int32_t>> callback);
  // The callback may be empty.
  engine::Routine UpdateAvatar(Callback<bool> callback, std::int64_t avatarid);
  engine::Routine BuyAvatar(Callback<bool> callback, std::int64_t avatarid);

  // Chat and friends
  engine::Routine SendChatMessage(const ChatMessage& message);
  // Calls back only with at least one message.
  engine::Routine GetLastChatMsg(Callback<List<Ptr<ChatMessage>>> callback);
  // Calls back with no character when there is no such player.
  engine::Routine FindPlayer(Callback<Ptr<VelmoraCharacter>> callback, std::string name);
  // Calls back also with no answer.
  engine::Routine GetFriends(Callback<Ptr<GetFriendResponse>> callback);
  engine::Routine AddFriend(std::string accountId, Callback<bool> callback);
  engine::Routine ApproveFriend(std::string friendAccountId, bool accept, Callback<bool> callback);
  engine::Routine DeleteFriend(std::string accountId, Callback<bool> callback);

  // Party
  engine::Routine AddToParty(Callback<Ptr<Party>> callback, std::string inviteAccountId,
                             const WorldPosition& poss);
  engine::Routine Accept(bool accept, const WorldPosition& position);
  engine::Routine UpdatePosition(const WorldPosition& position);
  engine::Routine LeaveParty(Callback<bool> callback);
  engine::Routine RemoveFromParty(Callback<bool> callback, std::string removeAccountId);

  // Mail
  engine::Routine GetAllEmaill(Callback<List<Ptr<GameEmail>>> callback);
  engine::Routine GetItemEmail(std::int64_t emailId, DropType dropType);
  engine::Routine MarkEmailAsRead(std::int64_t emailId);
  engine::Routine GetUnreadedEmailCount(Callback<std::int32_t> callback);
  // Calls back for any successful answer, even an empty one.
  engine::Routine DeleteEmail(Callback<> callback, std::int64_t emailId);

  // Events, rewards, chests and premium
  engine::Routine GetEvent(Callback<List<Ptr<PlayerGameEvent>>> callback, GameEventKind kind);
  engine::Routine GetEventByType(Callback<List<Ptr<PlayerGameEvent>>> callback, GameEventType type);
  engine::Routine SubmitEvent(std::int64_t eventId, Callback<bool> callback);
  // The callback receives the rewards and the isBuy given here.
  engine::Routine OpenChest(std::int64_t eventId, bool isFree, bool isBuy,
                            Callback<List<Ptr<Reward>>, bool> callback);
  engine::Routine SendReward(Callback<bool> callback, List<Ptr<Reward>> rewards);
  engine::Routine SavePremium(Callback<bool> callback, const PremiumAccountReq& premium);

  // Feedback
  engine::Routine SendFeedback(std::string msg);

 private:
  std::shared_ptr<engine::net::HttpClient> http_;
};

}  // namespace velmora
