// Records exchanged with the game server, as plain values.
//
// Fields are declared in wire order and carry the server's names. Value fields (integers, doubles,
// booleans, date-times, enumerations) default to 0, false, epoch or the first member. Everything
// the server may send as null is nullable here: strings and lists are std::optional, nested records
// are shared pointers (a cached Item and its on-screen view hold the same object), maps keep the
// order in which the server listed their keys.
//
// Records carry no behaviour and no locks: they belong to the main thread of whoever holds them.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "protocol/Enums.h"

namespace velmora {

using NullableString = std::optional<std::string>;
template <class T>
using Ptr = std::shared_ptr<T>;
template <class T>
using List = std::optional<std::vector<T>>;

// A date-time on the wire (ISO 8601 text), kept in UTC to the millisecond.
using DateTime = std::chrono::sys_time<std::chrono::milliseconds>;

// String-keyed map that keeps its keys in insertion order. Lookups are linear: the server's maps
// hold a handful of entries (one per fighter).
template <class T>
class OrderedMap {
 public:
  using value_type = std::pair<std::string, T>;

  T* Find(std::string_view key) {
    for (auto& entry : entries_) {
      if (entry.first == key) return &entry.second;
    }
    return nullptr;
  }
  const T* Find(std::string_view key) const { return const_cast<OrderedMap*>(this)->Find(key); }
  bool Contains(std::string_view key) const { return Find(key) != nullptr; }

  // The value under key; a missing key is appended with a default value.
  T& operator[](std::string_view key) {
    if (T* found = Find(key)) return *found;
    return entries_.emplace_back(std::string(key), T{}).second;
  }
  // Replaces the value of an existing key in place, or appends the key.
  void Set(std::string key, T value) {
    if (T* found = Find(key)) {
      *found = std::move(value);
    } else {
      entries_.emplace_back(std::move(key), std::move(value));
    }
  }
  bool Erase(std::string_view key) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->first == key) {
        entries_.erase(it);
        return true;
      }
    }
    return false;
  }

  // Appends without looking for the key; only for a caller that knows the key is new.
  void AppendNew(std::string key, T value) {
    entries_.emplace_back(std::move(key), std::move(value));
  }
  void Reserve(std::size_t count) { entries_.reserve(count); }

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  auto begin() { return entries_.begin(); }
  auto end() { return entries_.end(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

 private:
  std::vector<value_type> entries_;
};

template <class T>
using Map = std::optional<OrderedMap<T>>;

// ---- Character records ----

struct Level {
  std::int32_t id = 0;
  std::int32_t nexlevelexp = 0;
};

struct Premium {
  NullableString id;
  bool active = false;
  std::int32_t endDays = 0;  // minutes left
};

struct SkinSound {
  std::int32_t attackSound = 0;
  std::int32_t hurtSound = 0;
  std::int32_t blockSound = 0;
  std::int32_t parrySound = 0;
  std::int32_t evasionSound = 0;
};

struct Item {
  std::int32_t id = 0;
  NullableString name;
  std::int32_t strength = 0;
  std::int32_t agility = 0;
  std::int32_t intuition = 0;
  std::int32_t wisdom = 0;
  std::int32_t vitality = 0;
  std::int32_t intelligence = 0;
  ItemType itemType{};
  QualityType quality{};
  KindType kind{};
  std::int32_t inventorycell = 0;  // negative: in no cell
  std::int32_t count = 0;
  std::int32_t price = 0;
  std::int32_t buy_price = 0;
  std::int32_t sell_price = 0;
  velmora::CurrencyType currencyType{};
  bool equipped = false;
  std::int64_t base_item_id = 0;
  double maxHp = 0;
  double maxMp = 0;
  double attack = 0;
  double mattack = 0;
  double armor = 0;
  double block = 0;
  double criticalReduction = 0;
  double criticalPowerReduction = 0;
  double armorreduction = 0;
  double evasion = 0;
  double accuracy = 0;
  double critical = 0;
  double criticalPower = 0;
  double counterattack = 0;
  double parry = 0;
  double mcritical = 0;
  double mcriticalpower = 0;
  double marmor = 0;
  double renewalskills = 0;
  std::int32_t lvl = 0;
  std::int32_t req_strength = 0;
  std::int32_t req_agility = 0;
  std::int32_t req_intuition = 0;
  std::int32_t req_wisdom = 0;
  std::int32_t req_vitality = 0;
  std::int32_t req_intelligence = 0;
};

struct EquipmentCharacter {
  NullableString id;
  Ptr<Item> head_item;
  Ptr<Item> neck_item;
  Ptr<Item> chest_item;
  Ptr<Item> waist_item;
  Ptr<Item> feet_item;
  Ptr<Item> boots_item;
  Ptr<Item> gloves_item;
  Ptr<Item> left_hand_item;
  Ptr<Item> right_hand_item;
  Ptr<Item> two_hand;
  Ptr<Item> left_hand_ring_item;
  Ptr<Item> right_hand_ring_item;
};

struct Skill {
  std::int64_t id = 0;
  NullableString accountId;
  std::int64_t baseSkillId = 0;
  NullableString name;
  NullableString description;
  std::optional<std::int64_t> iconId;
  std::optional<std::int32_t> level;
  std::int32_t reqLevel = 0;
  std::optional<std::int32_t> Branch;  // key "branch"
  SkillStats stat{};
  SkillsType type{};
  SkillsKind kind{};
  std::optional<SkillsAOE> aoe;
  std::optional<SkillsTarget> targetType;
  std::optional<velmora::DamageType> damageType;
  std::int32_t cooldown = 0;
  std::int32_t maxCooldown = 0;
  std::int32_t duration = 0;
  std::int32_t maxDuration = 0;
  std::optional<bool> target;
  bool canBeDispelled = false;
  bool active = false;
  std::optional<std::int32_t> chance;
  std::optional<std::int32_t> stack;
  std::optional<std::int32_t> power;
  std::optional<std::int32_t> maxStack;
  double rate = 0;
  std::int32_t manaCost = 0;
  std::optional<std::int32_t> maxUpgradeCount;
  std::optional<std::int32_t> learnCost;
  std::int32_t animationIdOnPlayer = 0;
  std::int32_t animationIdOnEnemy = 0;
  std::int32_t skillSound = 0;
  std::optional<velmora::CurrencyType> CurrencyType;  // key "currencyType"
};

struct ConsumablesBase {
  std::int64_t id = 0;
  QualityType qualityType{};
  velmora::ConsumablesType consumablesType{};
  NullableString description;
  std::int32_t iconId = 0;
};

struct ConsumablesItems {
  std::int64_t id = 0;
  NullableString accountId;
  Ptr<velmora::ConsumablesBase> consumablesBase;
  std::int32_t count = 0;
};

struct Friend {
  bool accepted = false;
  bool waitForMyApproval = false;
  NullableString accountId;
  NullableString friendAccountId;
};

struct VelmoraCharacter {
  std::optional<std::int64_t> Id;
  NullableString accountId;
  std::int32_t avatarId = 0;
  NullableString name;
  std::int32_t lvl = 0;
  std::int32_t maxHP = 0;
  std::int32_t maxMP = 0;
  std::int32_t HP = 0;
  std::int32_t MP = 0;
  std::int32_t Exp = 0;
  std::int32_t Points = 0;
  std::optional<std::int32_t> HPregen;
  std::optional<std::int32_t> MpRegen;
  bool online = false;
  bool isReqOnBattle = false;  // key "reqOnBattle"
  bool onBattle = false;       // key "isOnBattle"
  NullableString battleId;
  Ptr<Level> level;
  std::optional<std::int32_t> Strength;
  std::optional<std::int32_t> Agility;
  std::optional<std::int32_t> Intuition;
  std::optional<std::int32_t> Wisdom;
  std::optional<std::int32_t> Vitality;
  std::optional<std::int32_t> Intelligence;
  std::optional<double> Attack;
  std::optional<double> Mattack;
  std::optional<std::int64_t> Armor;
  std::optional<std::int64_t> Block;
  std::optional<double> CriticalReduction;
  std::optional<double> CriticalPowerReduction;
  std::optional<double> Armorreduction;
  std::optional<double> Evasion;
  std::optional<double> Accuracy;
  std::optional<double> Critical;
  std::optional<double> CriticalPower;
  std::optional<double> Counterattack;
  std::optional<double> Parry;
  std::optional<double> Mcritical;
  std::optional<double> Mcriticalpower;
  std::optional<double> Marmor;
  std::optional<double> Renewalskills;
  std::optional<std::int32_t> Clanid;
  std::optional<std::int32_t> CountOfbattles;
  std::optional<std::int32_t> CountOfWinBattles;
  std::optional<std::int32_t> CountOfLossBattles;
  Ptr<velmora::EquipmentCharacter> equipmentCharacter;
  std::int32_t goldCount = 0;
  std::int32_t crystals = 0;
  std::int32_t inventorysize = 0;
  std::int32_t arenaRating = 0;
  bool noAds = false;
  std::int32_t skillsBranch = 0;  // 0: none chosen yet
  bool chatBan = false;
  NullableString partyId;
  Ptr<velmora::Premium> premium;
  velmora::ArenaLeague arenaLeague{};
  NpcType Type{};
  Ptr<SkinSound> skinSounds;
  List<Ptr<velmora::Skill>> CharactersSkill;
  List<Ptr<velmora::ConsumablesItems>> consumablesItems;
  List<Ptr<Friend>> friends;
};

struct Npc : VelmoraCharacter {
  std::int32_t respawnPeriod = 0;  // minutes
};

struct Avatar {
  std::int32_t id = 0;
  std::int32_t req_lvl = 0;
  std::int32_t req_strength = 0;
  std::int32_t req_agility = 0;
  std::int32_t req_intuition = 0;
  std::int32_t req_wisdom = 0;
  std::int32_t req_vitality = 0;
  std::int32_t req_intelligence = 0;
  NullableString name;
  std::int32_t price = 0;
  std::int32_t skinId = 0;
  std::int32_t req_branch = 0;  // 0: any branch
  velmora::CurrencyType currencyType{};
};

// ---- Battle records ----

struct ReadinessOfPlayers {
  bool isReady = false;              // key "ready"
  bool isAnimationFinished = false;  // key "animationFinished"
};

struct BattleStatistics {
  NullableString damageDeal;
  NullableString getEXP;
};

struct RoundInfo {
  Map<Ptr<ReadinessOfPlayers>> firstTeamReady;
  Map<Ptr<ReadinessOfPlayers>> secondTeamReady;
  Map<Ptr<BattleStatistics>> playersBattleStatistics;
};

struct RoundInstant {
  Map<List<PartOfBody>> hitEnemy;  // target's account id -> parts struck
};

struct InstantResult {
  PartOfBody partOfBody{};
  ResultType resultType{};
  std::int32_t damage = 0;
};

struct SkillResult {
  ResultType resultType{};
  std::int32_t damage = 0;
  std::int32_t heal = 0;
  std::int32_t returnDamage = 0;
  bool success = false;
  Ptr<Skill> depeledSkill;
  Ptr<Skill> charactersSkill;
};

struct RoundResult {
  Map<List<Ptr<InstantResult>>> instantResults;
  Map<List<Ptr<SkillResult>>> skillsResults;
};

// Maps are keyed by account id.
struct Battle {
  NullableString id;
  velmora::BattleType battleType{};
  NullableString timer;
  std::int32_t round = 0;
  Ptr<velmora::RoundInfo> roundInfo;
  bool isFinished = false;      // key "finished"
  std::int32_t winnerTeam = 0;  // 1 or 2; 0: no winner
  bool canDelete = false;
  Map<Ptr<VelmoraCharacter>> firstTeam;
  Map<Ptr<VelmoraCharacter>> secondTeam;
  Map<List<PartOfBody>> roundDefense;
  Map<Ptr<velmora::RoundInstant>> roundInstant;
  Map<List<Ptr<Skill>>> roundUseSkills;
  Map<List<Ptr<Skill>>> buffs;
  Map<Ptr<RoundResult>> roundResults;
  Map<NullableString> firstTeamfocus;
  Map<NullableString> secondTeamfocus;
  Map<List<Ptr<Item>>> itemDrop;
  Map<std::int32_t> goldDrop;
  Map<List<Ptr<ConsumablesItems>>> consumablesDrop;
};

// ---- Answers ----

struct ResponseBase {
  velmora::Code code{};
  NullableString description;
};

struct BattleRegRepoResponse : ResponseBase {
  std::int32_t currentRegistrations = 0;
  std::int32_t requiredRegistrations = 0;
  std::int32_t respawnTime = 0;  // minutes
  Ptr<Npc> bossNpc;
  bool finished = false;
};

struct GetFriendResponse : ResponseBase {
  List<Ptr<Friend>> friends;
  List<Ptr<VelmoraCharacter>> characters;
};

struct SkillsBranchResponse : ResponseBase {
  List<Ptr<Skill>> SkillList;
  List<Ptr<Skill>> CharacterSkills;
};

// ---- World records ----

struct WorldPosition {
  std::int64_t id = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;

  WorldPosition() = default;
  WorldPosition(std::int32_t x, std::int32_t y) : x(x), y(y) {}
};

// An explored cell of the world grid (the fog of war's list); z is always 0.
struct TileCell {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t z = 0;
};

struct WorldTileInfo {
  std::int64_t id = 0;  // location id
  Ptr<WorldPosition> position;
  NullableString name;
  bool enabled = false;
  std::int32_t winPlayer = 0;
  std::int32_t countForWin = 0;
  LocationType type{};  // travels as an integer
  std::int32_t vendorId = 0;
  std::int32_t backgroundId = 0;
  std::int32_t locationLvl = 0;
};

// ---- Social records ----

struct PartyParticipant {
  NullableString name;
  std::int32_t lvl = 0;
  std::int32_t branch = 0;
  std::int32_t avatarId = 0;
  Ptr<WorldPosition> position;
  bool accepted = false;
};

struct Party {
  NullableString partyId;
  NullableString leaderId;
  Map<Ptr<PartyParticipant>> partyMembers;
};

struct PartyInvite {
  NullableString partyId;
  NullableString inviterName;
  bool deleted = false;
};

struct ChatMessage {
  NullableString message;
  NullableString language;
  NullableString characterName;
  NullableString characterFrom;
  NullableString characterToName;
  NullableString characterTo;
  velmora::ChatType chatType{};
  NullableString avatarId;  // decimal text
  NullableString level;     // decimal text
  NullableString partyId;
  DateTime createDate{};
};

struct EmailReward {
  std::int64_t id = 0;
  DropType type{};
  Ptr<Item> item;
  std::int64_t emailId = 0;
  Ptr<ConsumablesBase> consumables;
  std::int32_t count = 0;
};

struct GameEmail {
  std::int64_t id = 0;
  NullableString accountId;
  NullableString title;
  NullableString message;
  bool isRead = false;
  List<Ptr<EmailReward>> emailRewards;
};

// ---- Reward and event records ----

struct Reward {
  std::int64_t id = 0;
  velmora::RewardsType rewardsType{};
  std::int64_t eventId = 0;
  std::int32_t lvl = 0;
  std::int32_t amount = 0;
  Ptr<Item> item;
  Ptr<ConsumablesBase> consumables;
};

struct Drop {
  std::int64_t id = 0;
  DropType type{};
  Ptr<Item> item;
  Ptr<Npc> npc;
  Ptr<ConsumablesBase> consumables;
  std::int64_t item_id = 0;
  std::int64_t npc_id = 0;
  std::int64_t consumables_id = 0;
  double drop_chance = 0;
  std::int32_t max_count = 0;
  std::int32_t min_count = 0;
};

struct GameEvent {
  std::int64_t id = 0;
  GameEventType type{};
  GameEventKind kind{};
  std::int32_t periodicityInDay = 0;
  std::int32_t timeLeftInMin = 0;
  std::int32_t conditionCount = 0;
  std::int64_t npc_id = 0;
  std::int64_t consumables_id = 0;
  Ptr<Npc> npc;
  Ptr<ConsumablesBase> consumables;
  bool active = false;
  NullableString description;
  List<Ptr<Reward>> rewards;
  Ptr<WorldTileInfo> location;
  velmora::CurrencyType currencyType{};
  std::int64_t cost = 0;
};

struct PlayerGameEvent {
  std::int64_t id = 0;
  NullableString accountId;
  bool finished = false;
  std::int32_t currentConditionCount = 0;
  Ptr<velmora::GameEvent> gameEvent;
};

// ---- Request bodies ----

struct AESEncryptedText {
  NullableString salt;           // initialisation vector, Base64
  NullableString secret;         // never set by the client
  NullableString encryptedText;  // cipher text, Base64

  AESEncryptedText() = default;
  AESEncryptedText(std::string salt, std::string encryptedText)
      : salt(std::move(salt)), encryptedText(std::move(encryptedText)) {}
};

struct RewardReq {
  Ptr<AESEncryptedText> encryptedText;  // the session token
  Ptr<AESEncryptedText> secret;         // the current Unix time in seconds, as decimal text
  List<Ptr<Reward>> rewards;

  RewardReq() = default;
  explicit RewardReq(AESEncryptedText token)
      : encryptedText(std::make_shared<AESEncryptedText>(std::move(token))),
        rewards(std::vector<Ptr<Reward>>{}) {}
};

struct PremiumAccountReq {
  Ptr<AESEncryptedText> encryptedText;  // the account id
  std::int32_t premiumInDay = 0;

  PremiumAccountReq() = default;
  PremiumAccountReq(AESEncryptedText accountId, std::int32_t premiumInDay)
      : encryptedText(std::make_shared<AESEncryptedText>(std::move(accountId))),
        premiumInDay(premiumInDay) {}
};

// Answer of the token exchange; read only with integer enumerations.
struct AuthorizationMSG {
  velmora::Code status{};  // travels as an integer
  NullableString message;  // the session token when status is SUCCESS
};

// The envelope of every real-time message, both ways. `id` and `token` are stamped on sending.
struct VelmoraMessage {
  velmora::Command command{};
  velmora::Code code{};
  Stats stat{};  // the stat to raise, or RESET; STRENGTH otherwise
  NullableString id;
  NullableString token;
  Ptr<VelmoraCharacter> character;
  Ptr<velmora::Battle> battle;
  Ptr<velmora::ChatMessage> chatMessage;
  Ptr<PartyInvite> invite;
  Ptr<velmora::Party> party;
};

// Every record, for code that must handle each by name (the wire tool, the fuzzer, tests).
#define VELMORA_WIRE_RECORDS(X)                                                                    \
  X(VelmoraCharacter)                                                                              \
  X(Npc)                                                                                           \
  X(Level)                                                                                         \
  X(Premium)                                                                                       \
  X(SkinSound)                                                                                     \
  X(EquipmentCharacter)                                                                            \
  X(Avatar) X(Item) X(Skill) X(ConsumablesBase) X(ConsumablesItems) X(Battle) X(RoundInfo)         \
      X(ReadinessOfPlayers) X(RoundInstant) X(RoundResult) X(InstantResult) X(SkillResult)         \
          X(BattleStatistics) X(BattleRegRepoResponse) X(WorldPosition) X(WorldTileInfo) X(Friend) \
              X(GetFriendResponse) X(Party) X(PartyParticipant) X(PartyInvite) X(ChatMessage)      \
                  X(GameEmail) X(EmailReward) X(Reward) X(Drop) X(GameEvent) X(PlayerGameEvent)    \
                      X(ResponseBase) X(SkillsBranchResponse) X(AESEncryptedText) X(RewardReq)     \
                          X(PremiumAccountReq) X(AuthorizationMSG) X(TileCell) X(VelmoraMessage)

}  // namespace velmora
