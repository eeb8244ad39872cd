/*
 * Turns each game operation into a routine: Frame looks up the method, path and query keys by
 * name, and RunRequest sends the request and passes the answer text to a handler built here. A
 * handler either decodes the text for the caller's callback or replaces a shared list (inventory,
 * fog) in the global state. Bodies are made when the method is called, while sending waits until
 * the caller starts the routine. The component owns and pumps the HTTP client, so operations
 * depend on it staying alive.
 */
#include "client/net/APIManager.h"

#include <chrono>
#include <stdexcept>
#include <utility>
#include <vector>

#include "client/net/Crypto.h"
#include "client/net/RequestFrame.h"
#include "client/state/Configuration.h"
#include "client/state/GameState.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/log/CrashLog.h"
#include "engine/log/Log.h"
#include "protocol/Json.h"
#include "protocol/Operations.h"
#include "services/SystemLanguage.h"

namespace velmora {

namespace {

using engine::net::HttpMethod;

// These lines live at namespace scope because ReadyAnswer's handler captures its line by reference
// and runs long after the method that built it has returned; a temporary string there would
// dangle.
const std::string kBattleReadyLine = std::string(27, '-') + "Battle Ready" + std::string(35, '-');
const std::string kAnimationReadyLine =
    std::string(27, '-') + "Battle Ready Animation" + std::string(35, '-');

// The request of the operation table's row `name`: its method and path, and its query keys with
// `values` in the order the row lists them.
RequestFrame Frame(std::string_view name, std::vector<std::string> values = {},
                   std::string body = {}, AnswerLog answerLog = AnswerLog::Text) {
  const protocol::Operation& op = protocol::Op(name);
  // The table row fixes how many values an operation takes, so a mismatch is a programming
  // mistake. It throws inside the calling method, before any routine exists. OpenChest passes
  // three values, for instance, so its row must list three keys.
  if (values.size() != op.query.size()) {
    throw std::logic_error("The operation " + std::string(name) + " takes " +
                           std::to_string(op.query.size()) + " query values, not " +
                           std::to_string(values.size()) + ".");
  }
  RequestFrame frame;
  frame.operation = std::string(op.name);
  frame.method = op.method == protocol::Method::Get ? HttpMethod::Get : HttpMethod::Post;
  frame.path = std::string(op.path);
  // Pairs by position: value i goes with key i. The check above compares only the counts, so two
  // values given in the wrong order would go out under each other's keys.
  for (std::size_t i = 0; i < values.size(); ++i)
    frame.query.emplace_back(std::string(op.query[i].key), std::move(values[i]));
  frame.body = std::move(body);
  frame.answerLog = answerLog;
  return frame;
}

// Read when an operation's method is called, since the id becomes part of the body. A change of
// account between that call and the start of the routine is not picked up in the body.
std::string AccountId() {
  return state::FireAuth::id.value_or("");
}

// The JSON text of a plain string, quotes included.
std::string JsonString(std::string_view text) {
  // Goes through the JSON encoder instead of adding quotes by hand, so that quotes and backslashes
  // inside the text are escaped as well.
  return EncodeAs<std::string>(std::string(text));
}

// The decoded answer goes to the callback, when one was given.
template <class T, class Decode>
AnswerHandler ToCallback(std::string operation, Decode decode, std::function<void(T)> callback) {
  // A null record or an absent list still reaches the callback, so callers must test for it. A
  // DecodeError keeps the callback from running, because Decoding catches it first.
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
  // Everything is captured by value because the handler outlives this call. With AskAgain as
  // `absent` the same request is sent again and the callback keeps waiting; with Done the
  // operation ends and the callback never runs.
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
    // A body that cannot be read and a body that decodes to null both leave `answer` null. The
    // record made below covers the two cases, so the result is never null.
    answer = Decode<ResponseBase>(body);
  } catch (const DecodeError& e) {
    engine::log::Error("RenameCharacter: the refusal's reason could not be read ({})", e.what());
  }
  if (!answer) answer = std::make_shared<ResponseBase>();
  // Codes other than SUCCESS stay as the server sent them. The record made just above passes
  // through here too, so whatever code it starts with, it cannot come out as a success.
  if (answer->code == Code::SUCCESS) answer->code = Code::ERROR;
  // A status 409 without a reason reads "The name was not accepted (status 409). Please try
  // another one." An empty description counts as no reason.
  if (!answer->description || answer->description->empty())
    answer->description = "The name was not accepted (status " + std::to_string(status) +
                          "). Please try another one.";
  return answer;
}

// Only a null pointer counts as absent; a record whose fields are all unset is still present.
template <class R>
bool IsPresent(const Ptr<R>& value) {
  return value != nullptr;
}
// Treats a missing list and a list of zero elements alike, so GetWorldTiles asks again in both
// cases.
template <class T>
bool IsNotEmpty(const List<T>& value) {
  return value.has_value() && !value->empty();
}

// The decoded item list replaces the cached inventory.
AnswerHandler ToInventory(std::string operation) {
  // Unlike GetInventory, this replaces the list only after a successful decode, so an unreadable
  // answer keeps the old one. It does not emit inventoryReplaced either: a screen that listens to
  // that signal alone will not hear of these changes.
  return Decoding<List<Ptr<Item>>>(std::move(operation), &DecodeList<Item>,
                                   [](List<Ptr<Item>> items) {
                                     state::InventoryController::inventory = std::move(items);
                                     return Next::Done;
                                   });
}

// A boolean answer for the callback, followed by `line` and the answer text in the log.
AnswerHandler ReadyAnswer(std::string operation, std::function<void(bool)> callback,
                          const std::string& line) {
  // Decodes by itself instead of going through Decoding, since the raw text is still needed for
  // the log after the callback has received the value.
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
    // Logged after the callback, so whatever the callback writes to the log comes first. An
    // undecodable answer has already returned and leaves neither of these two entries.
    engine::log::Info(line);
    engine::log::Info(text);
    return Next::Done;
  };
}

DropsByMonster DecodeDrops(std::string_view text) {
  // JSON object keys are text, so the map is read with text keys first and each key is then turned
  // into a number: "42" becomes monster id 42.
  auto byKey = DecodeAs<Map<List<Ptr<Drop>>>>(text);
  // No map gives none, which differs from a map without monsters: that gives a list that is
  // present but empty.
  if (!byKey) return std::nullopt;
  // std::in_place makes the optional hold an empty vector at once. Without it the optional would
  // hold nothing, and `drops->emplace_back` below would be undefined behaviour.
  DropsByMonster drops(std::in_place);
  // A DecodeError raised while converting a key leaves this function and is caught in Decoding, so
  // the caller gets no partial list.
  for (auto& [monsterId, list] : *byKey)
    drops->emplace_back(DecodeInt64(monsterId), std::move(list));
  return drops;
}

}  // namespace

// This is the owning pointer; RunRequest takes the client as a weak pointer. Routines run on other
// components, so they must not keep the client alive once this component has gone.
APIManager::APIManager() : http_(std::make_shared<engine::net::HttpClient>()) {}

APIManager::~APIManager() = default;

void APIManager::Awake() {
  // The lambda uses the raw `this`, which relies on the pump ending together with the component.
  AddPump([this] { http_->Pump(); });
}

APIManager* APIManager::Find() {
  // The tag must match the holder's letter for letter, as it is spelled here. A holder without
  // this component falls through to the wider search below.
  if (auto* holder = engine::GameObject::FindWithTag("ResourceManger")) {
    if (auto* api = holder->GetComponent<APIManager>()) return api;
  }
  return engine::GameObject::FindObjectOfType<APIManager>(true);
}

// ---- Inventory and items ----

engine::Routine APIManager::GetInventory() {
  // The routine runs on the caller's component, so the signal is reached through a Ref instead of
  // a captured `this`. The check below skips the signal if this component has gone.
  return RunRequest(http_, Frame("GetInventory"),
                    [replaced = engine::Ref<APIManager>(this)](std::string_view text) {
                      // Cleared first: an answer that does not decode leaves no stale list.
                      state::InventoryController::inventory = std::nullopt;
                      try {
                        state::InventoryController::inventory = DecodeList<Item>(text);
                      } catch (const DecodeError& error) {
                        LogUndecodable("GetInventory", error);
                        return Next::Done;
                      }
                      // Emitted once the new list is in place, because listeners redraw from it.
                      // An answer that decodes to no list emits too, so listeners must cope with
                      // an absent inventory.
                      if (APIManager* api = replaced.get()) api->inventoryReplaced.Emit();
                      return Next::Done;
                    });
}

engine::Routine APIManager::UpdateInventory(std::string body) {
  auto frame = Frame("UpdateInventory", {}, std::move(body), AnswerLog::GetFromServer);
  // The body is logged only when the exchange fails; logBody would write it on every send.
  frame.logBodyOnFailure = true;
  return RunRequest(http_, std::move(frame), ToInventory("UpdateInventory"));
}

engine::Routine APIManager::DeleteInventoryItem(std::string body) {
  // The answer is taken as the whole new inventory, not as a difference to apply to the cached
  // one.
  return RunRequest(http_,
                    Frame("DeleteInventoryItem", {}, std::move(body), AnswerLog::GetFromServer),
                    ToInventory("DeleteInventoryItem"));
}

engine::Routine APIManager::isInventoryFull(Callback<bool> callback) {
  // The name appears twice for different uses: Frame finds the table row by it, while the handler
  // only labels a decode failure with it. A wrong name in the second place changes no request but
  // misleads the log.
  return RunRequest(http_, Frame("isInventoryFull"),
                    ToCallback<bool>("isInventoryFull", &DecodeBool, std::move(callback)));
}

engine::Routine APIManager::isInventoryFullResetStat(Callback<bool> callback) {
  return RunRequest(http_, Frame("isInventoryFullResetStat"),
                    ToCallback<bool>("isInventoryFullResetStat", &DecodeBool, std::move(callback)));
}

engine::Routine APIManager::GetAllItem(Callback<List<Ptr<Item>>> callback, std::int32_t vendorId) {
  return RunRequest(
      http_, Frame("GetAllItem", {QueryValue(vendorId)}, {}, AnswerLog::Separator),
      ToCallback<List<Ptr<Item>>>("GetAllItem", &DecodeList<Item>, std::move(callback)));
}

engine::Routine APIManager::BuySellItem(std::string body, bool buy) {
  // One operation serves both directions: `buy` goes out as "True" or "False" in the query. Either
  // way the answer replaces the cached inventory.
  return RunRequest(http_, Frame("BuySellItem", {QueryValue(buy)}, std::move(body)),
                    ToInventory("BuySellItem"));
}

// ---- World and fog ----

engine::Routine APIManager::GetWorldTiles(Callback<List<Ptr<WorldTileInfo>>> callback) {
  // An empty list means the server has not made the map yet: ask again.
  return RunRequest(http_, Frame("GetWorldTiles", {}, {}, AnswerLog::Separator),
                    WhenPresent<List<Ptr<WorldTileInfo>>>(
                        "GetWorldTiles", &DecodeList<WorldTileInfo>, std::move(callback),
                        &IsNotEmpty<Ptr<WorldTileInfo>>, Next::AskAgain));
}

engine::Routine APIManager::GetTile(Callback<Ptr<WorldTileInfo>> callback,
                                    std::int64_t locationId) {
  // A null tile ends the operation without a callback, where GetWorldTiles would ask again. The
  // caller cannot tell this silence from a failed exchange.
  return RunRequest(
      http_, Frame("GetTile", {QueryValue(locationId)}),
      WhenPresent<Ptr<WorldTileInfo>>("GetTile", &Decode<WorldTileInfo>, std::move(callback),
                                      &IsPresent<WorldTileInfo>, Next::Done));
}

engine::Routine APIManager::GetWorldTilesFog(Callback<> replaced) {
  return RunRequest(http_, Frame("GetWorldTilesFog"),
                    [replaced = std::move(replaced)](std::string_view text) {
                      // Cleared before decoding, so an unreadable answer leaves no fog list
                      // instead of the previous one, and `replaced` is not called in that case.
                      state::FogController::fogTiles = std::nullopt;
                      try {
                        state::FogController::fogTiles = DecodeList<TileCell>(text);
                      } catch (const DecodeError& error) {
                        LogUndecodable("GetWorldTilesFog", error);
                        return Next::Done;
                      }
                      // Must come after the assignment, as the repaint works from the new list. It
                      // also runs when the answer decodes to no list.
                      if (replaced) replaced();
                      return Next::Done;
                    });
}

engine::Routine APIManager::UpdateFogTiles(std::string body) {
  // An empty handler means that nothing reads the answer and the caller is not told how the
  // exchange ended. The other operations that pass `{}` as handler behave the same way.
  return RunRequest(http_, Frame("UpdateFogTiles", {}, std::move(body)), {});
}

engine::Routine APIManager::GetLocatonDrop(Callback<DropsByMonster> callback,
                                           std::int64_t locationId) {
  return RunRequest(
      http_, Frame("GetLocatonDrop", {QueryValue(locationId)}, {}, AnswerLog::Separator),
      ToCallback<DropsByMonster>("GetLocatonDrop", &DecodeDrops, std::move(callback)));
}

// ---- Battle ----

engine::Routine APIManager::RegistrationWithNPC(bool isBoss, std::int64_t locationId) {
  // The caller learns nothing from this exchange. The registration state is read with
  // GetOnBossRegistration, which takes the same two values.
  return RunRequest(http_,
                    Frame("RegistrationWithNPC", {QueryValue(isBoss), QueryValue(locationId)}), {});
}

engine::Routine APIManager::CancelBattleRegistration() {
  return RunRequest(http_, Frame("CancelBattleRegistration"), {});
}

// The asking has no limit of its own here. It ends when a record arrives, when an exchange fails,
// when an answer does not decode, or when the component running the routine goes away.
engine::Routine APIManager::GetOnBossRegistration(Callback<Ptr<BattleRegRepoResponse>> callback,
                                                  bool isBoss, std::int64_t locationId) {
  // No registration state yet: ask again until the server has one.
  return RunRequest(
      http_, Frame("GetOnBossRegistration", {QueryValue(isBoss), QueryValue(locationId)}),
      WhenPresent<Ptr<BattleRegRepoResponse>>("GetOnBossRegistration",
                                              &Decode<BattleRegRepoResponse>, std::move(callback),
                                              &IsPresent<BattleRegRepoResponse>, Next::AskAgain));
}

engine::Routine APIManager::RegOnArena(Callback<bool> callback, BattleType battleType) {
  // The battle type travels twice, as a plain member name in the query and as a quoted JSON string
  // in the body. Both come from the same argument, so they agree.
  return RunRequest(http_,
                    Frame("RegOnArena", {QueryValue(battleType)}, JsonString(EnumName(battleType))),
                    ToCallback<bool>("RegOnArena", &DecodeBool, std::move(callback)));
}

engine::Routine APIManager::ArenaCancellation(Callback<bool> callback) {
  // The body is the bare account id without JSON quotes, unlike the body of RegOnArena. An empty
  // callback is allowed because ToCallback tests it before calling.
  return RunRequest(http_, Frame("ArenaCancellation", {}, AccountId()),
                    ToCallback<bool>("ArenaCancellation", &DecodeBool, std::move(callback)));
}

engine::Routine APIManager::GetArenaTop(Callback<List<Ptr<VelmoraCharacter>>> callback,
                                        ArenaLeague league) {
  // The league is sent by its member name, not by its number.
  return RunRequest(http_, Frame("GetArenaTop", {QueryValue(league)}, {}, AnswerLog::Separator),
                    ToCallback<List<Ptr<VelmoraCharacter>>>(
                        "GetArenaTop", &DecodeList<VelmoraCharacter>, std::move(callback)));
}

engine::Routine APIManager::ReadyToBattle(const Battle& battle, Callback<bool> callback) {
  // The battle is encoded during this call, so the reference need not outlive it and later changes
  // to the battle are not sent. AnswerLog::None is chosen because ReadyAnswer logs the text
  // itself; another mode would write it twice.
  auto frame = Frame("ReadyToBattle", {}, Encode(battle, {.ignoreNulls = true, .indent = true}),
                     AnswerLog::None);
  frame.logBody = true;
  return RunRequest(http_, std::move(frame),
                    ReadyAnswer("ReadyToBattle", std::move(callback), kBattleReadyLine));
}

engine::Routine APIManager::ReadyAllAnimation(std::string battleId, Callback<bool> callback) {
  return RunRequest(http_, Frame("ReadyAllAnimation", {std::move(battleId)}, {}, AnswerLog::None),
                    ReadyAnswer("ReadyAllAnimation", std::move(callback), kAnimationReadyLine));
}

engine::Routine APIManager::UseItemInBattle(std::string battleId, std::int32_t itemId,
                                            Callback<std::int32_t> callback) {
  // No failure handler is given, so an error status or a lost connection ends the operation
  // silently. A screen that blocks the item while waiting needs another way to release it.
  return RunRequest(http_, Frame("UseItemInBattle", {std::move(battleId), QueryValue(itemId)}),
                    ToCallback<std::int32_t>("UseItemInBattle", &DecodeInt32, std::move(callback)));
}

// ---- Character, stats and skills ----

engine::Routine APIManager::RenameCharacter(Callback<Ptr<ResponseBase>> callback,
                                            std::string Name) {
  // A refused name comes with an error status whose body says why; the rename window shows it.
  // No answer at all calls back with none, so the window can say so.
  RefusalHandler refused = [callback](long status, std::string_view body) {
    if (callback) callback(RenameRefusal(status, body));
  };
  // The callback is copied into both lambdas and into the normal handler, since any of the three
  // may be the one to use it. An error status goes to `refused`, which leaves `failed` for an
  // exchange without any answer.
  std::function<void()> failed = [callback] {
    if (callback) callback(nullptr);
  };
  // One case still calls nobody back: a successful status whose body does not decode is only
  // logged.
  return RunRequest(
      http_, Frame("RenameCharacter", {std::move(Name)}, AccountId()),
      ToCallback<Ptr<ResponseBase>>("RenameCharacter", &Decode<ResponseBase>, callback),
      std::move(failed), std::move(refused));
}

engine::Routine APIManager::RenewHPandMP(Callback<bool> callback) {
  return RunRequest(http_, Frame("RenewHPandMP", {}, AccountId()),
                    ToCallback<bool>("RenewHPandMP", &DecodeBool, std::move(callback)));
}

engine::Routine APIManager::GetRenewHPandMPCost(Callback<std::int32_t> callback) {
  return RunRequest(
      http_, Frame("GetRenewHPandMPCost"),
      ToCallback<std::int32_t>("GetRenewHPandMPCost", &DecodeInt32, std::move(callback)));
}

engine::Routine APIManager::SetUpSkillBranch(std::int32_t branchId) {
  // The branch goes in the query and the account id in the body. With no callback, success and
  // failure look the same to the caller.
  return RunRequest(http_, Frame("SetUpSkillBranch", {QueryValue(branchId)}, AccountId()), {});
}

engine::Routine APIManager::GetBranchSkills(Callback<Ptr<SkillsBranchResponse>> callback,
                                            std::int32_t branchId) {
  return RunRequest(http_,
                    Frame("GetBranchSkills", {QueryValue(branchId)}, {}, AnswerLog::Separator),
                    ToCallback<Ptr<SkillsBranchResponse>>(
                        "GetBranchSkills", &Decode<SkillsBranchResponse>, std::move(callback)));
}

engine::Routine APIManager::UpgradeSkiil(Callback<Ptr<Skill>> callback, std::int64_t skillId,
                                         bool firstLearn) {
  // The skill window waits for an answer either way; a failed exchange answers with no skill.
  std::function<void()> failed = [callback] {
    if (callback) callback(nullptr);
  };
  // Moving the callback here is possible because `failed` already holds its own copy. Without a
  // refusal handler an error status goes through `failed` too, so the window sees a refusal and a
  // lost connection alike, as a null skill. An answer that does not decode calls back with nothing
  // at all.
  return RunRequest(
      http_, Frame("UpgradeSkiil", {QueryValue(skillId), QueryValue(firstLearn)}, AccountId()),
      ToCallback<Ptr<Skill>>("UpgradeSkiil", &Decode<Skill>, std::move(callback)),
      std::move(failed));
}

// ---- Avatars ----

engine::Routine APIManager::GetAllAvatar(Callback<List<Ptr<Avatar>>> callback) {
  return RunRequest(
      http_, Frame("GetAllAvatar"),
      ToCallback<List<Ptr<Avatar>>>("GetAllAvatar", &DecodeList<Avatar>, std::move(callback)));
}

engine::Routine APIManager::GetAvailableAvatars(Callback<List<std::int32_t>> callback) {
  // The ids are plain numbers, so the list is read with DecodeAs; the lists of records in this
  // class go through DecodeList.
  return RunRequest(http_, Frame("GetAvailableAvatars"),
                    ToCallback<List<std::int32_t>>(
                        "GetAvailableAvatars", &DecodeAs<List<std::int32_t>>, std::move(callback)));
}

engine::Routine APIManager::UpdateAvatar(Callback<bool> callback, std::int64_t avatarid) {
  // A false in the callback is the server's own answer. A failed exchange or an unreadable answer
  // makes no call, so the screen must not wait for one without end.
  return RunRequest(http_,
                    Frame("UpdateAvatar", {QueryValue(avatarid)}, {}, AnswerLog::GetFromServer),
                    ToCallback<bool>("UpdateAvatar", &DecodeBool, std::move(callback)));
}

engine::Routine APIManager::BuyAvatar(Callback<bool> callback, std::int64_t avatarid) {
  return RunRequest(http_, Frame("BuyAvatar", {QueryValue(avatarid)}, {}, AnswerLog::GetFromServer),
                    ToCallback<bool>("BuyAvatar", &DecodeBool, std::move(callback)));
}

// ---- Chat and friends ----

engine::Routine APIManager::SendChatMessage(const ChatMessage& message) {
  // The message is encoded during this call, so the caller may change or drop it before the
  // routine starts.
  return RunRequest(http_, Frame("SendChatMessage", {}, Encode(message)), {});
}

engine::Routine APIManager::GetLastChatMsg(Callback<List<Ptr<ChatMessage>>> callback) {
  // The language name is read at this call and fills the operation's single query value.
  return RunRequest(http_, Frame("GetLastChatMsg", {services::SystemLanguageName()}),
                    Decoding<List<Ptr<ChatMessage>>>(
                        "GetLastChatMsg", &DecodeList<ChatMessage>,
                        [callback = std::move(callback)](List<Ptr<ChatMessage>> messages) {
                          // A missing list and an empty list both count as 0. The count is taken
                          // before the list is moved away, and it is logged even when the callback
                          // is then skipped.
                          const std::size_t count = messages ? messages->size() : 0;
                          engine::log::Info("GetLastChatMsg: {} messages", count);
                          if (count > 0 && callback) callback(std::move(messages));
                          return Next::Done;
                        }));
}

engine::Routine APIManager::FindPlayer(Callback<Ptr<VelmoraCharacter>> callback, std::string name) {
  // The name goes in unencoded. Percent-encoding happens when the address is made, so encoding it
  // here would do it twice.
  return RunRequest(http_, Frame("FindPlayer", {std::move(name)}),
                    ToCallback<Ptr<VelmoraCharacter>>("FindPlayer", &Decode<VelmoraCharacter>,
                                                      std::move(callback)));
}

engine::Routine APIManager::GetFriends(Callback<Ptr<GetFriendResponse>> callback) {
  return RunRequest(http_, Frame("GetFriends", {}, {}, AnswerLog::GetFriends),
                    ToCallback<Ptr<GetFriendResponse>>("GetFriends", &Decode<GetFriendResponse>,
                                                       std::move(callback)));
}

engine::Routine APIManager::AddFriend(std::string accountId, Callback<bool> callback) {
  // The account id is the whole body, as plain text and not as a JSON string; DeleteFriend sends
  // its id the same way.
  return RunRequest(http_, Frame("AddFriend", {}, std::move(accountId)),
                    ToCallback<bool>("AddFriend", &DecodeBool, std::move(callback)));
}

engine::Routine APIManager::ApproveFriend(std::string friendAccountId, bool accept,
                                          Callback<bool> callback) {
  // Accepting and declining share one operation: the decision goes in the query as "True" or
  // "False", the friend's id in the body.
  return RunRequest(http_, Frame("ApproveFriend", {QueryValue(accept)}, std::move(friendAccountId)),
                    ToCallback<bool>("ApproveFriend", &DecodeBool, std::move(callback)));
}

engine::Routine APIManager::DeleteFriend(std::string accountId, Callback<bool> callback) {
  return RunRequest(http_, Frame("DeleteFriend", {}, std::move(accountId)),
                    ToCallback<bool>("DeleteFriend", &DecodeBool, std::move(callback)));
}

// ---- Party ----

engine::Routine APIManager::AddToParty(Callback<Ptr<Party>> callback, std::string inviteAccountId,
                                       const WorldPosition& poss) {
  // The invited account goes in the query and the position in the body as JSON. A null party still
  // reaches the callback.
  return RunRequest(http_, Frame("AddToParty", {std::move(inviteAccountId)}, Encode(poss)),
                    ToCallback<Ptr<Party>>("AddToParty", &Decode<Party>, std::move(callback)));
}

engine::Routine APIManager::Accept(bool accept, const WorldPosition& position) {
  // Accepting and declining both send the position, and neither reports back to the caller.
  return RunRequest(http_, Frame("Accept", {QueryValue(accept)}, Encode(position)), {});
}

engine::Routine APIManager::UpdatePosition(const WorldPosition& position) {
  // The position is fixed at this call. A routine kept and started later sends the old position,
  // so make a new one for each update.
  return RunRequest(http_, Frame("UpdatePosition", {}, Encode(position)), {});
}

engine::Routine APIManager::LeaveParty(Callback<bool> callback) {
  return RunRequest(http_, Frame("LeaveParty", {}, JsonString("")),
                    ToCallback<bool>("LeaveParty", &DecodeBool, std::move(callback)));
}

engine::Routine APIManager::RemoveFromParty(Callback<bool> callback, std::string removeAccountId) {
  // The account to remove travels in the query here, whereas DeleteFriend puts its account in the
  // body.
  return RunRequest(http_, Frame("RemoveFromParty", {std::move(removeAccountId)}, JsonString("")),
                    ToCallback<bool>("RemoveFromParty", &DecodeBool, std::move(callback)));
}

// ---- Mail ----

engine::Routine APIManager::GetAllEmaill(Callback<List<Ptr<GameEmail>>> callback) {
  return RunRequest(http_, Frame("GetAllEmaill", {}, {}, AnswerLog::Separator),
                    ToCallback<List<Ptr<GameEmail>>>("GetAllEmaill", &DecodeList<GameEmail>,
                                                     std::move(callback)));
}

engine::Routine APIManager::GetItemEmail(std::int64_t emailId, DropType dropType) {
  // The drop type comes before the mail id, the reverse of this method's parameters, because
  // values must follow the order of the table row.
  return RunRequest(http_, Frame("GetItemEmail", {QueryValue(dropType), QueryValue(emailId)}), {});
}

engine::Routine APIManager::MarkEmailAsRead(std::int64_t emailId) {
  return RunRequest(http_, Frame("MarkEmailAsRead", {QueryValue(emailId)}), {});
}

engine::Routine APIManager::GetUnreadedEmailCount(Callback<std::int32_t> callback) {
  return RunRequest(
      http_, Frame("GetUnreadedEmailCount"),
      ToCallback<std::int32_t>("GetUnreadedEmailCount", &DecodeInt32, std::move(callback)));
}

engine::Routine APIManager::DeleteEmail(Callback<> callback, std::int64_t emailId) {
  return RunRequest(http_,
                    Frame("DeleteEmail", {QueryValue(emailId)}, {}, AnswerLog::GetFromServer),
                    [callback = std::move(callback)](std::string_view) {
                      // The text is not looked at: reaching this handler means that the exchange
                      // succeeded, and that is the whole result.
                      if (callback) callback();
                      return Next::Done;
                    });
}

// ---- Events, rewards, chests and premium ----

engine::Routine APIManager::GetEvent(Callback<List<Ptr<PlayerGameEvent>>> callback,
                                     GameEventKind kind) {
  return RunRequest(http_, Frame("GetEvent", {QueryValue(kind)}, {}, AnswerLog::Separator),
                    ToCallback<List<Ptr<PlayerGameEvent>>>("GetEvent", &DecodeList<PlayerGameEvent>,
                                                           std::move(callback)));
}

engine::Routine APIManager::GetEventByType(Callback<List<Ptr<PlayerGameEvent>>> callback,
                                           GameEventType type) {
  // GameEventType is a different enumeration from the GameEventKind that GetEvent takes, and each
  // has its own operation. Both are sent by member name.
  return RunRequest(http_, Frame("GetEventByType", {QueryValue(type)}, {}, AnswerLog::Separator),
                    ToCallback<List<Ptr<PlayerGameEvent>>>(
                        "GetEventByType", &DecodeList<PlayerGameEvent>, std::move(callback)));
}

engine::Routine APIManager::SubmitEvent(std::int64_t eventId, Callback<bool> callback) {
  // The id is the body here, not a query value. QueryValue only serves to write it in decimal, so
  // event 42 is sent as the text 42.
  return RunRequest(http_, Frame("SubmitEvent", {}, QueryValue(eventId)),
                    ToCallback<bool>("SubmitEvent", &DecodeBool, std::move(callback)));
}

engine::Routine APIManager::OpenChest(std::int64_t eventId, bool isFree, bool isBuy,
                                      Callback<List<Ptr<Reward>>, bool> callback) {
  std::string body;
  try {
    // The token is encrypted as it stands at this call, while the address takes its token when the
    // routine starts. Start the routine promptly, so that both carry the same one.
    body = Encode(Crypto::Encrypt(state::FireAuth::VelmoraToken.value_or(""), Configuration::pass));
  } catch (const CryptoError& error) {
    // The caller still gets a routine it can start as usual; it logs the reason and ends, and the
    // callback never runs. An exception leaving this method would reach the screen instead.
    return NotSent("OpenChest", error.what());
  }
  return RunRequest(http_,
                    Frame("OpenChest", {QueryValue(eventId), QueryValue(isFree), QueryValue(isBuy)},
                          std::move(body)),
                    Decoding<List<Ptr<Reward>>>(
                        "OpenChest", &DecodeList<Reward>,
                        [callback = std::move(callback), isBuy](List<Ptr<Reward>> rewards) {
                          // Uses Decoding directly because ToCallback passes a single value.
                          // `isBuy` is carried along from the call, not read from the answer.
                          if (callback) callback(std::move(rewards), isBuy);
                          return Next::Done;
                        }));
}

engine::Routine APIManager::SendReward(Callback<bool> callback, List<Ptr<Reward>> rewards) {
  // Breadcrumbs say what was missing; no value is written.
  if (!state::FireAuth::VelmoraToken)
    engine::CrashLog::Log("SendReward: the session token is not set");
  if (Configuration::pass.empty()) {
    engine::CrashLog::Log("SendReward: the payload password is not set");
  }
  // Whole seconds of the system clock, with the fraction cut off, not rounded: 1700000000.9
  // becomes 1700000000.
  const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  RewardReq request;
  try {
    // The encrypted token fills the request itself and the encrypted time goes into `secret`. They
    // are separate Encrypt calls, so each has its own initialisation vector. If either one throws,
    // nothing is sent.
    request =
        RewardReq(Crypto::Encrypt(state::FireAuth::VelmoraToken.value_or(""), Configuration::pass));
    request.secret = std::make_shared<AESEncryptedText>(
        Crypto::Encrypt(std::to_string(now), Configuration::pass));
  } catch (const CryptoError& error) {
    engine::CrashLog::Log("SendReward: the session token could not be encrypted");
    return NotSent("SendReward", error.what());
  }
  // Has to precede the Encode below, which writes the request as it stands at that moment.
  request.rewards = std::move(rewards);
  auto frame = Frame("SendReward", {}, Encode(request));
  frame.logBody = true;
  return RunRequest(http_, std::move(frame),
                    ToCallback<bool>("SendReward", &DecodeBool, std::move(callback)));
}

engine::Routine APIManager::SavePremium(Callback<bool> callback, const PremiumAccountReq& premium) {
  // Unlike OpenChest and SendReward, this method encrypts nothing, so `premium` must arrive
  // complete from the caller.
  return RunRequest(http_, Frame("SavePremium", {}, Encode(premium)),
                    ToCallback<bool>("SavePremium", &DecodeBool, std::move(callback)));
}

// ---- Feedback ----

engine::Routine APIManager::SendFeedback(std::string msg) {
  // The message is sent as plain text, not as a JSON string. The answer is neither logged nor
  // handled, so the caller cannot confirm delivery from here.
  return RunRequest(http_, Frame("SendFeedback", {}, std::move(msg), AnswerLog::None), {});
}

}  // namespace velmora
