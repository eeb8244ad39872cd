#include "client/net/APIManager.h"

#include <chrono>
#include <utility>

#include "client/core/Configuration.h"
#include "client/core/FireAuth.h"
#include "client/inventory/InventoryController.h"
#include "client/net/Crypto.h"
#include "client/net/Json.h"
#include "client/net/RequestFrame.h"
#include "client/world/FogController.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/log/CrashLog.h"
#include "engine/log/Log.h"

namespace velmora {

namespace {

using engine::net::HttpMethod;
using engine::net::QueryParams;

constexpr HttpMethod GET = HttpMethod::Get;
constexpr HttpMethod POST = HttpMethod::Post;

const std::string kBattleReadyLine = std::string(27, '-') + "Battle Ready" + std::string(35, '-');
const std::string kAnimationReadyLine =
    std::string(27, '-') + "Battle Ready Animation" + std::string(35, '-');

RequestFrame Frame(std::string operation, HttpMethod method, std::string path,
                   QueryParams query = {}, std::string body = {},
                   AnswerLog answerLog = AnswerLog::Text) {
  RequestFrame frame;
  frame.operation = std::move(operation);
  frame.method = method;
  frame.path = std::move(path);
  frame.query = std::move(query);
  frame.body = std::move(body);
  frame.answerLog = answerLog;
  return frame;
}

std::string AccountId() {
  return FireAuth::id.value_or("");
}

// The JSON text of a plain string, quotes included.
std::string JsonString(std::string_view text) {
  return EncodeAs<std::string>(std::string(text));
}

// The decoded answer goes to the callback, when one was given.
template <class T, class Decode>
AnswerHandler ToCallback(std::string operation, Decode decode, std::function<void(T)> callback) {
  return Decoding<T>(std::move(operation), std::move(decode),
                     [callback = std::move(callback)](T value) {
                       if (callback) callback(std::move(value));
                       return Next::Done;
                     });
}

// The decoded answer goes to the callback when `present` holds for it; otherwise `absent` says
// what happens.
template <class T, class Decode, class Present>
AnswerHandler WhenPresent(std::string operation, Decode decode, std::function<void(T)> callback,
                          Present present, Next absent) {
  return Decoding<T>(std::move(operation), std::move(decode),
                     [callback = std::move(callback), present, absent](T value) {
                       if (!present(value)) return absent;
                       if (callback) callback(std::move(value));
                       return Next::Done;
                     });
}

// The server's refusal of a name as the rename window shows it: never a success (an error
// status is no success, whatever its body says), with the server's reason when it gives one.
Ptr<ResponseBase> RenameRefusal(long status, std::string_view body) {
  Ptr<ResponseBase> answer;
  try {
    answer = Decode<ResponseBase>(body);
  } catch (const DecodeError& e) {
    engine::log::Error("RenameCharacter: the refusal's reason could not be read ({})", e.what());
  }
  if (!answer) answer = std::make_shared<ResponseBase>();
  if (answer->code == Code::SUCCESS) answer->code = Code::ERROR;
  if (!answer->description || answer->description->empty())
    answer->description = "The name was not accepted (status " + std::to_string(status) +
                          "). Please try another one.";
  return answer;
}

template <class R>
bool IsPresent(const Ptr<R>& value) {
  return value != nullptr;
}
template <class T>
bool IsNotEmpty(const List<T>& value) {
  return value.has_value() && !value->empty();
}

// The decoded item list replaces the cached inventory.
AnswerHandler ToInventory(std::string operation) {
  return Decoding<List<Ptr<Item>>>(std::move(operation), &DecodeList<Item>,
                                   [](List<Ptr<Item>> items) {
                                     InventoryController::inventory = std::move(items);
                                     return Next::Done;
                                   });
}

// A boolean answer for the callback, followed by `line` and the answer text in the log.
AnswerHandler ReadyAnswer(std::string operation, std::function<void(bool)> callback,
                          const std::string& line) {
  return [operation = std::move(operation), callback = std::move(callback),
          &line](std::string_view text) {
    bool ready = false;
    try {
      ready = DecodeBool(text);
    } catch (const DecodeError& error) {
      LogUndecodable(operation, error);
      return Next::Done;
    }
    if (callback) callback(ready);
    engine::log::Info(line);
    engine::log::Info(text);
    return Next::Done;
  };
}

DropsByMonster DecodeDrops(std::string_view text) {
  auto byKey = DecodeAs<Map<List<Ptr<Drop>>>>(text);
  if (!byKey) return std::nullopt;
  DropsByMonster drops(std::in_place);
  for (auto& [monsterId, list] : *byKey) (*drops)[DecodeInt64(monsterId)] = std::move(list);
  return drops;
}

}  // namespace

APIManager::APIManager() : http_(std::make_shared<engine::net::HttpClient>()) {}

APIManager::~APIManager() = default;

void APIManager::Awake() {
  if (auto* engine = engine::Engine::Current()) {
    const std::weak_ptr<engine::net::HttpClient> http = http_;
    pump_ = engine->AddPump([http] {
      if (const auto client = http.lock()) client->Pump();
    });
  }
}

void APIManager::OnDestroy() {
  if (auto* engine = engine::Engine::Current(); engine != nullptr && pump_ != 0) {
    engine->RemovePump(pump_);
  }
  pump_ = 0;
}

APIManager* APIManager::Find() {
  if (auto* holder = engine::GameObject::FindWithTag("ResourceManger")) {
    if (auto* api = holder->GetComponent<APIManager>()) return api;
  }
  auto roots = engine::SceneManager::GetDontDestroyOnLoadRoots();
  const auto sceneRoots = engine::SceneManager::GetActiveScene().GetRootGameObjects();
  roots.insert(roots.end(), sceneRoots.begin(), sceneRoots.end());
  for (auto* root : roots) {
    if (root == nullptr) continue;
    if (auto* api = root->GetComponentInChildren<APIManager>(true)) return api;
  }
  return nullptr;
}

// ---- Inventory and items ----

engine::Routine APIManager::GetInventory() {
  return RunRequest(http_, Frame("GetInventory", GET, "/invent/getInvent"),
                    [](std::string_view text) {
                      // Cleared first: an answer that does not decode leaves no stale list.
                      InventoryController::inventory = std::nullopt;
                      try {
                        InventoryController::inventory = DecodeList<Item>(text);
                      } catch (const DecodeError& error) {
                        LogUndecodable("GetInventory", error);
                        return Next::Done;
                      }
                      if (auto* controller = engine::GameObject::Find("InventoryController")) {
                        controller->SendMessage("updateUIItems");
                      }
                      return Next::Done;
                    });
}

engine::Routine APIManager::UpdateInventory(std::string body) {
  auto frame = Frame("UpdateInventory", POST, "/invent/updatePosition", {}, std::move(body),
                     AnswerLog::GetFromServer);
  frame.logBodyOnFailure = true;
  return RunRequest(http_, std::move(frame), ToInventory("UpdateInventory"));
}

engine::Routine APIManager::DeleteInventoryItem(std::string body) {
  return RunRequest(http_,
                    Frame("DeleteInventoryItem", POST, "/invent/deleteItem", {}, std::move(body),
                          AnswerLog::GetFromServer),
                    ToInventory("DeleteInventoryItem"));
}

engine::Routine APIManager::isInventoryFull(Callback<bool> callback) {
  return RunRequest(http_, Frame("isInventoryFull", GET, "/invent/isInventoryFull"),
                    ToCallback<bool>("isInventoryFull", &DecodeBool, std::move(callback)));
}

engine::Routine APIManager::isInventoryFullResetStat(Callback<bool> callback) {
  return RunRequest(http_,
                    Frame("isInventoryFullResetStat", GET, "/invent/isInventoryFullResetStat"),
                    ToCallback<bool>("isInventoryFullResetStat", &DecodeBool, std::move(callback)));
}

engine::Routine APIManager::GetAllItem(Callback<List<Ptr<Item>>> callback, std::int32_t vendorId) {
  return RunRequest(
      http_,
      Frame("GetAllItem", GET, "/vendor/getItems", {{"vendorId", QueryValue(vendorId)}}, {},
            AnswerLog::Separator),
      ToCallback<List<Ptr<Item>>>("GetAllItem", &DecodeList<Item>, std::move(callback)));
}

engine::Routine APIManager::BuySellItem(std::string body, bool buy) {
  return RunRequest(
      http_,
      Frame("BuySellItem", POST, "/vendor/buyItems", {{"buy", QueryValue(buy)}}, std::move(body)),
      ToInventory("BuySellItem"));
}

// ---- World and fog ----

engine::Routine APIManager::GetWorldTiles(Callback<List<Ptr<WorldTileInfo>>> callback) {
  // An empty list means the server has not made the map yet: ask again.
  return RunRequest(
      http_, Frame("GetWorldTiles", GET, "/world/getTiles", {}, {}, AnswerLog::Separator),
      WhenPresent<List<Ptr<WorldTileInfo>>>("GetWorldTiles", &DecodeList<WorldTileInfo>,
                                            std::move(callback), &IsNotEmpty<Ptr<WorldTileInfo>>,
                                            Next::AskAgain));
}

engine::Routine APIManager::GetTile(Callback<Ptr<WorldTileInfo>> callback,
                                    std::int64_t locationId) {
  return RunRequest(
      http_, Frame("GetTile", GET, "/world/getTile", {{"tile", QueryValue(locationId)}}),
      WhenPresent<Ptr<WorldTileInfo>>("GetTile", &Decode<WorldTileInfo>, std::move(callback),
                                      &IsPresent<WorldTileInfo>, Next::Done));
}

engine::Routine APIManager::GetWorldTilesFog(engine::Ref<engine::Component> fog) {
  return RunRequest(http_, Frame("GetWorldTilesFog", GET, "/world/getTilesFog"),
                    [fog](std::string_view text) {
                      FogController::fogTiles = std::nullopt;
                      try {
                        FogController::fogTiles = DecodeList<TileCell>(text);
                      } catch (const DecodeError& error) {
                        LogUndecodable("GetWorldTilesFog", error);
                        return Next::Done;
                      }
                      if (auto* component = fog.get()) component->SendMessage("UpdateTiles");
                      return Next::Done;
                    });
}

engine::Routine APIManager::UpdateFogTiles(std::string body) {
  return RunRequest(http_, Frame("UpdateFogTiles", POST, "/world/updateTiles", {}, std::move(body)),
                    {});
}

engine::Routine APIManager::GetLocatonDrop(Callback<DropsByMonster> callback,
                                           std::int64_t locationId) {
  return RunRequest(
      http_,
      Frame("GetLocatonDrop", GET, "/drop/getLocationDrop",
            {{"locationId", QueryValue(locationId)}}, {}, AnswerLog::Separator),
      ToCallback<DropsByMonster>("GetLocatonDrop", &DecodeDrops, std::move(callback)));
}

// ---- Battle ----

engine::Routine APIManager::RegistrationWithNPC(bool isBoss, std::int64_t locationId) {
  return RunRequest(http_,
                    Frame("RegistrationWithNPC", POST, "/battle/createbattlenpc",
                          {{"isBoss", QueryValue(isBoss)}, {"locationId", QueryValue(locationId)}}),
                    {});
}

engine::Routine APIManager::CancelBattleRegistration() {
  return RunRequest(http_, Frame("CancelBattleRegistration", POST, "/battle/cancel"), {});
}

engine::Routine APIManager::GetOnBossRegistration(Callback<Ptr<BattleRegRepoResponse>> callback,
                                                  bool isBoss, std::int64_t locationId) {
  // No registration state yet: ask again until the server has one.
  return RunRequest(http_,
                    Frame("GetOnBossRegistration", GET, "/battle/getRegistration",
                          {{"isBoss", QueryValue(isBoss)}, {"locationId", QueryValue(locationId)}}),
                    WhenPresent<Ptr<BattleRegRepoResponse>>(
                        "GetOnBossRegistration", &Decode<BattleRegRepoResponse>,
                        std::move(callback), &IsPresent<BattleRegRepoResponse>, Next::AskAgain));
}

engine::Routine APIManager::RegOnArena(Callback<bool> callback, BattleType battleType) {
  return RunRequest(
      http_,
      Frame("RegOnArena", POST, "/battle/arenareg", {{"battleType", QueryValue(battleType)}},
            JsonString(EnumName(battleType))),
      ToCallback<bool>("RegOnArena", &DecodeBool, std::move(callback)));
}

engine::Routine APIManager::ArenaCancellation(Callback<bool> callback) {
  return RunRequest(http_, Frame("ArenaCancellation", POST, "/battle/arenacancel", {}, AccountId()),
                    ToCallback<bool>("ArenaCancellation", &DecodeBool, std::move(callback)));
}

engine::Routine APIManager::GetArenaTop(Callback<List<Ptr<VelmoraCharacter>>> callback,
                                        ArenaLeague league) {
  return RunRequest(http_,
                    Frame("GetArenaTop", GET, "/battle/getArenaTop",
                          {{"league", QueryValue(league)}}, {}, AnswerLog::Separator),
                    ToCallback<List<Ptr<VelmoraCharacter>>>(
                        "GetArenaTop", &DecodeList<VelmoraCharacter>, std::move(callback)));
}

engine::Routine APIManager::ReadyToBattle(const Battle& battle, Callback<bool> callback) {
  auto frame = Frame("ReadyToBattle", POST, "/battle/ready", {},
                     Encode(battle, {.ignoreNulls = true, .indent = true}), AnswerLog::None);
  frame.logBody = true;
  return RunRequest(http_, std::move(frame),
                    ReadyAnswer("ReadyToBattle", std::move(callback), kBattleReadyLine));
}

engine::Routine APIManager::ReadyAllAnimation(std::string battleId, Callback<bool> callback) {
  return RunRequest(http_,
                    Frame("ReadyAllAnimation", POST, "/battle/animationReady",
                          {{"battleId", std::move(battleId)}}, {}, AnswerLog::None),
                    ReadyAnswer("ReadyAllAnimation", std::move(callback), kAnimationReadyLine));
}

// ---- Character, stats and skills ----

engine::Routine APIManager::RenameCharacter(Callback<Ptr<ResponseBase>> callback,
                                            std::string Name) {
  // A refused name comes with an error status whose body says why; the rename window shows it.
  // No answer at all calls back with none, so the window can say so.
  RefusalHandler refused = [callback](long status, std::string_view body) {
    if (callback) callback(RenameRefusal(status, body));
  };
  std::function<void()> failed = [callback] {
    if (callback) callback(nullptr);
  };
  return RunRequest(
      http_,
      Frame("RenameCharacter", POST, "/character/rename", {{"name", std::move(Name)}}, AccountId()),
      ToCallback<Ptr<ResponseBase>>("RenameCharacter", &Decode<ResponseBase>, callback),
      std::move(failed), std::move(refused));
}

engine::Routine APIManager::RenewHPandMP(Callback<bool> callback) {
  return RunRequest(http_, Frame("RenewHPandMP", POST, "/character/renew", {}, AccountId()),
                    ToCallback<bool>("RenewHPandMP", &DecodeBool, std::move(callback)));
}

engine::Routine APIManager::GetRenewHPandMPCost(Callback<std::int32_t> callback) {
  return RunRequest(
      http_, Frame("GetRenewHPandMPCost", GET, "/character/getRenewCost"),
      ToCallback<std::int32_t>("GetRenewHPandMPCost", &DecodeInt32, std::move(callback)));
}

engine::Routine APIManager::SetUpSkillBranch(std::int32_t branchId) {
  return RunRequest(http_,
                    Frame("SetUpSkillBranch", POST, "/skills/setSkillsBranch",
                          {{"branchId", QueryValue(branchId)}}, AccountId()),
                    {});
}

engine::Routine APIManager::GetBranchSkills(Callback<Ptr<SkillsBranchResponse>> callback,
                                            std::int32_t branchId) {
  return RunRequest(http_,
                    Frame("GetBranchSkills", GET, "/skills/getSkills",
                          {{"branchId", QueryValue(branchId)}}, {}, AnswerLog::Separator),
                    ToCallback<Ptr<SkillsBranchResponse>>(
                        "GetBranchSkills", &Decode<SkillsBranchResponse>, std::move(callback)));
}

engine::Routine APIManager::UpgradeSkiil(Callback<Ptr<Skill>> callback, std::int64_t skillId,
                                         bool firstLearn) {
  // The skill window waits for an answer either way; a failed exchange answers with no skill.
  std::function<void()> failed = [callback] {
    if (callback) callback(nullptr);
  };
  return RunRequest(
      http_,
      Frame("UpgradeSkiil", POST, "/skills/learnSkill",
            {{"skillId", QueryValue(skillId)}, {"firstLearn", QueryValue(firstLearn)}},
            AccountId()),
      ToCallback<Ptr<Skill>>("UpgradeSkiil", &Decode<Skill>, std::move(callback)),
      std::move(failed));
}

// ---- Avatars ----

engine::Routine APIManager::GetAllAvatar(Callback<List<Ptr<Avatar>>> callback) {
  return RunRequest(
      http_, Frame("GetAllAvatar", GET, "/avatar/getAllAvatars"),
      ToCallback<List<Ptr<Avatar>>>("GetAllAvatar", &DecodeList<Avatar>, std::move(callback)));
}

engine::Routine APIManager::GetAvailableAvatars(Callback<List<std::int32_t>> callback) {
  return RunRequest(http_, Frame("GetAvailableAvatars", GET, "/avatar/getAvailableAvatars"),
                    ToCallback<List<std::int32_t>>(
                        "GetAvailableAvatars", &DecodeAs<List<std::int32_t>>, std::move(callback)));
}

engine::Routine APIManager::UpdateAvatar(Callback<bool> callback, std::int64_t avatarid) {
  return RunRequest(http_,
                    Frame("UpdateAvatar", POST, "/avatar/updateAvatar",
                          {{"avatarid", QueryValue(avatarid)}}, {}, AnswerLog::GetFromServer),
                    ToCallback<bool>("UpdateAvatar", &DecodeBool, std::move(callback)));
}

engine::Routine APIManager::BuyAvatar(Callback<bool> callback, std::int64_t avatarid) {
  return RunRequest(http_,
                    Frame("BuyAvatar", POST, "/avatar/buyAvatar",
                          {{"avatarid", QueryValue(avatarid)}}, {}, AnswerLog::GetFromServer),
                    ToCallback<bool>("BuyAvatar", &DecodeBool, std::move(callback)));
}

// ---- Chat and friends ----

engine::Routine APIManager::SendChatMessage(const ChatMessage& message) {
  return RunRequest(http_, Frame("SendChatMessage", POST, "/chat/sendMessage", {}, Encode(message)),
                    {});
}

engine::Routine APIManager::GetLastChatMsg(Callback<List<Ptr<ChatMessage>>> callback) {
  return RunRequest(
      http_, Frame("GetLastChatMsg", GET, "/chat/getLastChatMsg", {{"language", systemLanguage}}),
      Decoding<List<Ptr<ChatMessage>>>(
          "GetLastChatMsg", &DecodeList<ChatMessage>,
          [callback = std::move(callback)](List<Ptr<ChatMessage>> messages) {
            const std::size_t count = messages ? messages->size() : 0;
            engine::log::Info("GetLastChatMsg: {} messages", count);
            if (count > 0 && callback) callback(std::move(messages));
            return Next::Done;
          }));
}

engine::Routine APIManager::FindPlayer(Callback<Ptr<VelmoraCharacter>> callback, std::string name) {
  return RunRequest(http_,
                    Frame("FindPlayer", GET, "/chat/findPlayer", {{"name", std::move(name)}}),
                    ToCallback<Ptr<VelmoraCharacter>>("FindPlayer", &Decode<VelmoraCharacter>,
                                                      std::move(callback)));
}

engine::Routine APIManager::GetFriends(Callback<Ptr<GetFriendResponse>> callback) {
  return RunRequest(http_,
                    Frame("GetFriends", GET, "/chat/getFriends", {}, {}, AnswerLog::GetFriends),
                    ToCallback<Ptr<GetFriendResponse>>("GetFriends", &Decode<GetFriendResponse>,
                                                       std::move(callback)));
}

engine::Routine APIManager::AddFriend(std::string accountId, Callback<bool> callback) {
  return RunRequest(http_, Frame("AddFriend", POST, "/chat/addFriend", {}, std::move(accountId)),
                    ToCallback<bool>("AddFriend", &DecodeBool, std::move(callback)));
}

engine::Routine APIManager::ApproveFriend(std::string friendAccountId, bool accept,
                                          Callback<bool> callback) {
  return RunRequest(http_,
                    Frame("ApproveFriend", POST, "/chat/approveFriend",
                          {{"accept", QueryValue(accept)}}, std::move(friendAccountId)),
                    ToCallback<bool>("ApproveFriend", &DecodeBool, std::move(callback)));
}

engine::Routine APIManager::DeleteFriend(std::string accountId, Callback<bool> callback) {
  return RunRequest(http_,
                    Frame("DeleteFriend", POST, "/chat/deleteFriend", {}, std::move(accountId)),
                    ToCallback<bool>("DeleteFriend", &DecodeBool, std::move(callback)));
}

// ---- Party ----

engine::Routine APIManager::AddToParty(Callback<Ptr<Party>> callback, std::string inviteAccountId,
                                       const WorldPosition& poss) {
  return RunRequest(http_,
                    Frame("AddToParty", POST, "/clan/addToParty",
                          {{"inviteAccountId", std::move(inviteAccountId)}}, Encode(poss)),
                    ToCallback<Ptr<Party>>("AddToParty", &Decode<Party>, std::move(callback)));
}

engine::Routine APIManager::Accept(bool accept, const WorldPosition& position) {
  return RunRequest(http_,
                    Frame("Accept", POST, "/clan/acceptPartyInvite",
                          {{"accept", QueryValue(accept)}}, Encode(position)),
                    {});
}

engine::Routine APIManager::UpdatePosition(const WorldPosition& position) {
  return RunRequest(
      http_, Frame("UpdatePosition", POST, "/clan/updatePosition", {}, Encode(position)), {});
}

engine::Routine APIManager::LeaveParty(Callback<bool> callback) {
  return RunRequest(http_, Frame("LeaveParty", POST, "/clan/leaveParty", {}, JsonString("")),
                    ToCallback<bool>("LeaveParty", &DecodeBool, std::move(callback)));
}

engine::Routine APIManager::RemoveFromParty(Callback<bool> callback, std::string removeAccountId) {
  return RunRequest(http_,
                    Frame("RemoveFromParty", POST, "/clan/removeFromParty",
                          {{"removeAccountId", std::move(removeAccountId)}}, JsonString("")),
                    ToCallback<bool>("RemoveFromParty", &DecodeBool, std::move(callback)));
}

// ---- Mail ----

engine::Routine APIManager::GetAllEmaill(Callback<List<Ptr<GameEmail>>> callback) {
  return RunRequest(http_,
                    Frame("GetAllEmaill", GET, "/email/getEmail", {}, {}, AnswerLog::Separator),
                    ToCallback<List<Ptr<GameEmail>>>("GetAllEmaill", &DecodeList<GameEmail>,
                                                     std::move(callback)));
}

engine::Routine APIManager::GetItemEmail(std::int64_t emailId, DropType dropType) {
  return RunRequest(
      http_,
      Frame("GetItemEmail", POST, "/email/getItemEmail",
            {{"getFromEmail", QueryValue(dropType)}, {"emailId", QueryValue(emailId)}}),
      {});
}

engine::Routine APIManager::MarkEmailAsRead(std::int64_t emailId) {
  return RunRequest(
      http_, Frame("MarkEmailAsRead", POST, "/email/readEmail", {{"emailId", QueryValue(emailId)}}),
      {});
}

engine::Routine APIManager::GetUnreadedEmailCount(Callback<std::int32_t> callback) {
  return RunRequest(
      http_, Frame("GetUnreadedEmailCount", GET, "/email/getUnreadEmailCount"),
      ToCallback<std::int32_t>("GetUnreadedEmailCount", &DecodeInt32, std::move(callback)));
}

engine::Routine APIManager::DeleteEmail(Callback<> callback, std::int64_t emailId) {
  return RunRequest(http_,
                    Frame("DeleteEmail", POST, "/email/deleteEmail",
                          {{"emailId", QueryValue(emailId)}}, {}, AnswerLog::GetFromServer),
                    [callback = std::move(callback)](std::string_view) {
                      if (callback) callback();
                      return Next::Done;
                    });
}

// ---- Events, rewards, chests and premium ----

engine::Routine APIManager::GetEvent(Callback<List<Ptr<PlayerGameEvent>>> callback,
                                     GameEventKind kind) {
  return RunRequest(http_,
                    Frame("GetEvent", GET, "/event/getEvents", {{"kind", QueryValue(kind)}}, {},
                          AnswerLog::Separator),
                    ToCallback<List<Ptr<PlayerGameEvent>>>("GetEvent", &DecodeList<PlayerGameEvent>,
                                                           std::move(callback)));
}

engine::Routine APIManager::GetEventByType(Callback<List<Ptr<PlayerGameEvent>>> callback,
                                           GameEventType type) {
  return RunRequest(http_,
                    Frame("GetEventByType", GET, "/event/getEventsByType",
                          {{"type", QueryValue(type)}}, {}, AnswerLog::Separator),
                    ToCallback<List<Ptr<PlayerGameEvent>>>(
                        "GetEventByType", &DecodeList<PlayerGameEvent>, std::move(callback)));
}

engine::Routine APIManager::SubmitEvent(std::int64_t eventId, Callback<bool> callback) {
  return RunRequest(http_,
                    Frame("SubmitEvent", POST, "/event/submitEvents", {}, QueryValue(eventId)),
                    ToCallback<bool>("SubmitEvent", &DecodeBool, std::move(callback)));
}

engine::Routine APIManager::OpenChest(std::int64_t eventId, bool isFree, bool isBuy,
                                      Callback<List<Ptr<Reward>>, bool> callback) {
  std::string body;
  try {
    body = Encode(Crypto::Encrypt(FireAuth::VelmoraToken.value_or(""), Configuration::pass));
  } catch (const CryptoError& error) {
    return NotSent("OpenChest", error.what());
  }
  return RunRequest(http_,
                    Frame("OpenChest", POST, "/event/submitChest",
                          {{"eventId", QueryValue(eventId)},
                           {"isFree", QueryValue(isFree)},
                           {"isBuy", QueryValue(isBuy)}},
                          std::move(body)),
                    Decoding<List<Ptr<Reward>>>(
                        "OpenChest", &DecodeList<Reward>,
                        [callback = std::move(callback), isBuy](List<Ptr<Reward>> rewards) {
                          if (callback) callback(std::move(rewards), isBuy);
                          return Next::Done;
                        }));
}

engine::Routine APIManager::SendReward(Callback<bool> callback, List<Ptr<Reward>> rewards) {
  // Breadcrumbs say what was missing; no value is written.
  if (!FireAuth::VelmoraToken) engine::CrashLog::Log("SendReward: the session token is not set");
  if (Configuration::pass.empty()) {
    engine::CrashLog::Log("SendReward: the payload password is not set");
  }
  const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  RewardReq request;
  try {
    request = RewardReq(Crypto::Encrypt(FireAuth::VelmoraToken.value_or(""), Configuration::pass));
    request.secret = std::make_shared<AESEncryptedText>(
        Crypto::Encrypt(std::to_string(now), Configuration::pass));
  } catch (const CryptoError& error) {
    engine::CrashLog::Log("SendReward: the session token could not be encrypted");
    return NotSent("SendReward", error.what());
  }
  request.rewards = std::move(rewards);
  auto frame = Frame("SendReward", POST, "/event/reward", {}, Encode(request));
  frame.logBody = true;
  return RunRequest(http_, std::move(frame),
                    ToCallback<bool>("SendReward", &DecodeBool, std::move(callback)));
}

engine::Routine APIManager::SavePremium(Callback<bool> callback, const PremiumAccountReq& premium) {
  return RunRequest(http_,
                    Frame("SavePremium", POST, "/purchase/activatePremium", {}, Encode(premium)),
                    ToCallback<bool>("SavePremium", &DecodeBool, std::move(callback)));
}

// ---- Feedback ----

engine::Routine APIManager::SendFeedback(std::string msg) {
  return RunRequest(
      http_, Frame("SendFeedback", POST, "/admin/feedback", {}, std::move(msg), AnswerLog::None),
      {});
}

}  // namespace velmora
