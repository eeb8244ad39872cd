/*
 * Holds the table of server operations and checks parameter text against the kinds that table
 * uses. Each row ties an operation name to its HTTP method, path, parameters, body form and the
 * names of its body and result types. Lookups by name scan the table and hand out pointers or
 * references into it, so a caller works from the shared row and not from a copy. ValidValue is
 * separate from the lookup: it takes one kind and one text and says whether the text fits, without
 * converting it.
 */
#include "protocol/Operations.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

#include "protocol/Enums.h"

namespace velmora::protocol {

namespace {

using K = ValueKind;
using B = BodyForm;
// One-letter forms that keep the table rows below short.
constexpr Method G = Method::Get, P = Method::Post;

// Accepts a whole decimal number that fits in I. A minus sign is allowed, but std::from_chars
// takes no leading plus or spaces, so "-5" passes while "+5" and " 5" fail.
template <class I>
bool Integer(std::string_view v) {
  I n{};
  const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  return !v.empty() && ec == std::errc() && end == v.data() + v.size();
}

// Accepts text that EnumFromName can turn into a value of E; the value itself is dropped, since
// only its existence counts here.
template <class E>
bool Member(std::string_view v) {
  return velmora::EnumFromName<E>(v).has_value();
}

// Accepts "true" and "false" in upper, lower or mixed case. Other spellings such as "1", "yes" or
// an empty text are refused.
bool Boolean(std::string_view v) {
  const auto same = [&](std::string_view w) {
    // Equal lengths are checked first because the loop indexes w by positions of v.
    if (v.size() != w.size()) return false;
    // Setting bit 0x20 lowers an ASCII capital: "T" is 0x54 and becomes 0x74, which is "t". This
    // works only because w holds nothing but lowercase letters.
    for (std::size_t i = 0; i < v.size(); ++i)
      if ((v[i] | 0x20) != w[i]) return false;
    return true;
  };
  return same("true") || same("false");
}

}  // namespace

// Returns the one shared table. It is built on the first call, and later calls return the same
// object.
const std::vector<Operation>& Operations() {
  // A function-local static is initialized once, even when several threads make the first call
  // together. Being const, the vector never reallocates afterwards, so pointers to its rows stay
  // valid until the program shuts down. In these rows a GET has no body, and B::None goes with an
  // empty body type; keep that pairing when adding one. Parameter names and paths are
  // case-sensitive text, so "avatarid" and "battleId" must stay as written.
  static const std::vector<Operation> table = {
      // Inventory and items
      {"GetInventory", G, "/invent/getInvent", {}, B::None, "", "list<Item>"},
      {"UpdateInventory", P, "/invent/updatePosition", {}, B::CallerJson, "Item", "list<Item>"},
      {"DeleteInventoryItem", P, "/invent/deleteItem", {}, B::CallerJson, "Item", "list<Item>"},
      {"isInventoryFull", G, "/invent/isInventoryFull", {}, B::None, "", "bool"},
      {"isInventoryFullResetStat", G, "/invent/isInventoryFullResetStat", {}, B::None, "", "bool"},
      {"GetAllItem", G, "/vendor/getItems", {{"vendorId", K::Int32}}, B::None, "", "list<Item>"},
      {"BuySellItem",
       P,
       "/vendor/buyItems",
       {{"buy", K::Bool}},
       B::CallerJson,
       "Item",
       "list<Item>"},
      // World and fog
      {"GetWorldTiles", G, "/world/getTiles", {}, B::None, "", "list<WorldTileInfo>"},
      {"GetTile", G, "/world/getTile", {{"tile", K::Int64}}, B::None, "", "WorldTileInfo"},
      {"GetWorldTilesFog", G, "/world/getTilesFog", {}, B::None, "", "list<cell>"},
      {"UpdateFogTiles", P, "/world/updateTiles", {}, B::CallerJson, "list<cell>", "logged"},
      {"GetLocatonDrop",
       G,
       "/drop/getLocationDrop",
       {{"locationId", K::Int64}},
       B::None,
       "",
       "map<int64, list<Drop>>"},
      // Battle
      {"RegistrationWithNPC",
       P,
       "/battle/createbattlenpc",
       {{"isBoss", K::Bool}, {"locationId", K::Int64}},
       B::None,
       "",
       "logged"},
      {"CancelBattleRegistration", P, "/battle/cancel", {}, B::None, "", "logged"},
      {"GetOnBossRegistration",
       G,
       "/battle/getRegistration",
       {{"isBoss", K::Bool}, {"locationId", K::Int64}},
       B::None,
       "",
       "BattleRegRepoResponse"},
      {"RegOnArena",
       P,
       "/battle/arenareg",
       {{"battleType", K::BattleType}},
       B::Record,
       "BattleType",
       "bool"},
      {"ArenaCancellation", P, "/battle/arenacancel", {}, B::Text, "accountId", "bool"},
      {"GetArenaTop",
       G,
       "/battle/getArenaTop",
       {{"league", K::ArenaLeague}},
       B::None,
       "",
       "list<VelmoraCharacter>"},
      {"ReadyToBattle", P, "/battle/ready", {}, B::Record, "Battle", "bool"},
      {"ReadyAllAnimation",
       P,
       "/battle/animationReady",
       {{"battleId", K::Text}},
       B::None,
       "",
       "bool"},
      {"UseItemInBattle",
       P,
       "/battle/useItem",
       {{"battleId", K::Text}, {"itemId", K::Int32}},
       B::None,
       "",
       "int32"},
      // Character, stats and skills
      {"RenameCharacter",
       P,
       "/character/rename",
       {{"name", K::Text}},
       B::Text,
       "accountId",
       "ResponseBase"},
      {"RenewHPandMP", P, "/character/renew", {}, B::Text, "accountId", "bool"},
      {"GetRenewHPandMPCost", G, "/character/getRenewCost", {}, B::None, "", "int32"},
      {"SetUpSkillBranch",
       P,
       "/skills/setSkillsBranch",
       {{"branchId", K::Int32}},
       B::Text,
       "accountId",
       "logged"},
      {"GetBranchSkills",
       G,
       "/skills/getSkills",
       {{"branchId", K::Int32}},
       B::None,
       "",
       "SkillsBranchResponse"},
      {"UpgradeSkiil",
       P,
       "/skills/learnSkill",
       {{"skillId", K::Int64}, {"firstLearn", K::Bool}},
       B::Text,
       "accountId",
       "Skill"},
      // Avatars
      {"GetAllAvatar", G, "/avatar/getAllAvatars", {}, B::None, "", "list<Avatar>"},
      {"GetAvailableAvatars", G, "/avatar/getAvailableAvatars", {}, B::None, "", "list<int32>"},
      {"UpdateAvatar", P, "/avatar/updateAvatar", {{"avatarid", K::Int64}}, B::None, "", "bool"},
      {"BuyAvatar", P, "/avatar/buyAvatar", {{"avatarid", K::Int64}}, B::None, "", "bool"},
      // Chat and friends
      {"SendChatMessage", P, "/chat/sendMessage", {}, B::Record, "ChatMessage", "logged"},
      {"GetLastChatMsg",
       G,
       "/chat/getLastChatMsg",
       {{"language", K::Text}},
       B::None,
       "",
       "list<ChatMessage>"},
      {"FindPlayer", G, "/chat/findPlayer", {{"name", K::Text}}, B::None, "", "VelmoraCharacter"},
      {"GetFriends", G, "/chat/getFriends", {}, B::None, "", "GetFriendResponse"},
      {"AddFriend", P, "/chat/addFriend", {}, B::Text, "accountId", "bool"},
      {"ApproveFriend",
       P,
       "/chat/approveFriend",
       {{"accept", K::Bool}},
       B::Text,
       "accountId",
       "bool"},
      {"DeleteFriend", P, "/chat/deleteFriend", {}, B::Text, "accountId", "bool"},
      // Party
      {"AddToParty",
       P,
       "/clan/addToParty",
       {{"inviteAccountId", K::Text}},
       B::Record,
       "WorldPosition",
       "Party"},
      {"Accept",
       P,
       "/clan/acceptPartyInvite",
       {{"accept", K::Bool}},
       B::Record,
       "WorldPosition",
       "logged"},
      {"UpdatePosition", P, "/clan/updatePosition", {}, B::Record, "WorldPosition", "logged"},
      {"LeaveParty", P, "/clan/leaveParty", {}, B::Record, "string", "bool"},
      {"RemoveFromParty",
       P,
       "/clan/removeFromParty",
       {{"removeAccountId", K::Text}},
       B::Record,
       "string",
       "bool"},
      // Mail
      {"GetAllEmaill", G, "/email/getEmail", {}, B::None, "", "list<GameEmail>"},
      {"GetItemEmail",
       P,
       "/email/getItemEmail",
       {{"getFromEmail", K::DropType}, {"emailId", K::Int64}},
       B::None,
       "",
       "logged"},
      {"MarkEmailAsRead", P, "/email/readEmail", {{"emailId", K::Int64}}, B::None, "", "logged"},
      {"GetUnreadedEmailCount", G, "/email/getUnreadEmailCount", {}, B::None, "", "int32"},
      {"DeleteEmail", P, "/email/deleteEmail", {{"emailId", K::Int64}}, B::None, "", "text"},
      // Events, rewards, chests and premium
      {"GetEvent",
       G,
       "/event/getEvents",
       {{"kind", K::EventKind}},
       B::None,
       "",
       "list<PlayerGameEvent>"},
      {"GetEventByType",
       G,
       "/event/getEventsByType",
       {{"type", K::EventType}},
       B::None,
       "",
       "list<PlayerGameEvent>"},
      {"SubmitEvent", P, "/event/submitEvents", {}, B::Text, "event id", "bool"},
      {"OpenChest",
       P,
       "/event/submitChest",
       {{"eventId", K::Int64}, {"isFree", K::Bool}, {"isBuy", K::Bool}},
       B::Record,
       "AESEncryptedText",
       "list<Reward>"},
      {"SendReward", P, "/event/reward", {}, B::Record, "RewardReq", "bool"},
      {"SavePremium", P, "/purchase/activatePremium", {}, B::Record, "PremiumAccountReq", "bool"},
      // Feedback
      {"SendFeedback", P, "/admin/feedback", {}, B::Text, "message", "none"},
  };
  return table;
}

// Returns null when no row has the name, which suits callers that can cope with an unknown
// operation; Op() is the variant that throws instead.
const Operation* FindOperation(std::string_view name) {
  // A linear scan with an exact, case-sensitive match: "isInventoryFull" is found,
  // "IsInventoryFull" is not. If two rows shared a name, the first would win and the second could
  // not be reached by name.
  for (const auto& op : Operations())
    if (op.name == name) return &op;
  return nullptr;
}

// For names the program itself supplies, where a missing row is a programming mistake. The
// reference points into the static table, so the caller must not free it and may keep it.
const Operation& Op(std::string_view name) {
  if (const Operation* op = FindOperation(name)) return *op;
  // The name is copied into the message, so the exception does not depend on the caller's buffer.
  throw std::logic_error("No server operation is named " + std::string(name) +
                         "; add its row to the operation table first.");
}

// Every method other than Get comes out as "POST", so a new Method value needs its own branch
// here.
const char* MethodName(Method method) {
  return method == Method::Get ? "GET" : "POST";
}

// Tells whether the text is acceptable for the kind. Each kind that a table row uses needs a case
// here.
bool ValidValue(ValueKind kind, std::string_view value) {
  switch (kind) {
    // Free text has no rule to break, so even an empty value passes.
    case K::Text:
      return true;
    // The width decides the range: "2147483648" is one past the 32-bit maximum and fails here, yet
    // it passes as Int64.
    case K::Int32:
      return Integer<std::int32_t>(value);
    case K::Int64:
      return Integer<std::int64_t>(value);
    case K::Bool:
      return Boolean(value);
    // The enum kinds differ only in the type whose names are searched, so a kind must be paired
    // with its own enum.
    case K::BattleType:
      return Member<velmora::BattleType>(value);
    case K::ArenaLeague:
      return Member<velmora::ArenaLeague>(value);
    case K::EventKind:
      return Member<velmora::GameEventKind>(value);
    case K::EventType:
      return Member<velmora::GameEventType>(value);
    case K::DropType:
      return Member<velmora::DropType>(value);
  }
  // Reached only by a kind without a case above. Refusing it means that a newly added kind rejects
  // every value until its case is written.
  return false;
}

}  // namespace velmora::protocol
