#pragma once
// The game's static content: heroes' levels and start kit, item templates, vendors, the world's
// special tiles, monsters with drops, skill branches, avatars and skins, consumables, game events
// and the welcome mail. Loaded once from the JSON files of a data folder (realm/data) and then
// read-only; LoadContent throws ContentError naming the file, the entry and the field at fault.
// Enumerated values are kept as their integer values of the wire enumerations.
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace realm::game {

class ContentError : public std::runtime_error {
 public:
  ContentError(std::string file, std::string entry, std::string field, const std::string& what);
  const std::string& file() const { return file_; }
  const std::string& entry() const { return entry_; }
  const std::string& field() const { return field_; }

 private:
  std::string file_, entry_, field_;
};

// strength, agility, intuition, wisdom, vitality, intelligence
struct BaseStats {
  std::array<int, 6> values{};
  int& operator[](std::size_t i) { return values[i]; }
  int operator[](std::size_t i) const { return values[i]; }
};
inline constexpr std::array<const char*, 6> kBaseStatNames{"strength", "agility",  "intuition",
                                                           "wisdom",   "vitality", "intelligence"};

// The item's combat-value bonuses, in the wire order of Item (maxHp ... renewalskills).
inline constexpr std::array<const char*, 19> kCombatNames{"maxHp",
                                                          "maxMp",
                                                          "attack",
                                                          "mattack",
                                                          "armor",
                                                          "block",
                                                          "criticalReduction",
                                                          "criticalPowerReduction",
                                                          "armorreduction",
                                                          "evasion",
                                                          "accuracy",
                                                          "critical",
                                                          "criticalPower",
                                                          "counterattack",
                                                          "parry",
                                                          "mcritical",
                                                          "mcriticalpower",
                                                          "marmor",
                                                          "renewalskills"};

struct ItemTemplate {
  std::int64_t id = 0;  // also the item's picture number
  std::string name;
  int itemType = 0, kind = 0, quality = 0;
  int lvl = 1;
  BaseStats bonus, requirement;
  std::array<double, 19> combat{};
  int price = 0, buyPrice = 0, sellPrice = 0;
  int currency = 0;
  int maxStack = 1;  // most of this item one bag cell holds
};

struct Vendor {
  int id = 0;
  std::string name;
  std::vector<std::int64_t> items;  // template ids, in shop order
};

struct LevelRow {
  int level = 1;
  int nextLevelExp = 0;  // 0 on the last level
  int maxHP = 0, maxMP = 0;
  int points = 0;  // stat points granted on reaching the level
};

struct ItemGrant {
  std::int64_t item = 0;
  int count = 1;
};

struct ConsumableGrant {
  std::int64_t consumable = 0;
  int count = 1;
};

struct HeroStart {
  int avatarId = 1;
  BaseStats stats;
  int points = 0, gold = 0, crystals = 0, inventorySize = 0;
  std::vector<std::int64_t> equipped;  // worn from the start
  std::vector<ItemGrant> items;        // in the bag, cells 0, 1, ...
  std::vector<ConsumableGrant> consumables;
};

struct Consumable {
  std::int64_t id = 0;
  int quality = 0, consumablesType = 0;
  std::string description;
  int iconId = 0;
};

struct DropRule {
  int type = 0;  // DropType
  std::int64_t item = 0, consumable = 0;
  double chance = 0;
  int min = 1, max = 1;
};

struct Monster {
  std::int64_t id = 0;
  std::string name;
  int type = 0;  // NpcType
  int lvl = 1, avatarId = 0, maxHP = 0, maxMP = 0, exp = 0;
  int respawnPeriod = 0;  // minutes
  BaseStats stats;
  std::vector<DropRule> drops;
  std::vector<std::int64_t> skills;  // skills.json ids the monster may use in battle
};

struct MapInfo {
  int minX = 0, minY = 0, width = 0, height = 0;
  int startX = 0, startY = 0;
  int startExploredRadius = 0;
  bool Contains(std::int64_t x, std::int64_t y) const {
    return x >= minX && x < minX + width && y >= minY && y < minY + height;
  }
};

struct Tile {
  std::int64_t id = 0;
  std::string name;
  int type = 0;  // LocationType
  int x = 0, y = 0;
  bool enabled = true;
  int vendorId = 0, backgroundId = 0, locationLvl = 1;
  int countForWin = 0;
  std::vector<std::int64_t> monsters;
};

struct SkillTemplate {
  std::int64_t id = 0;
  int branch = 0;
  std::string name, description;
  std::int64_t iconId = 0;
  int reqLevel = 1;
  int stat = 0, type = 0, kind = 0, aoe = 0, targetType = 0, damageType = 0;
  int maxCooldown = 0, maxDuration = 0, manaCost = 0;
  int power = 0, chance = 100, maxStack = 1, maxUpgradeCount = 0, learnCost = 0;
  int currency = 0;
  int animationIdOnPlayer = 0, animationIdOnEnemy = 0, skillSound = 0;
  bool canBeDispelled = true;
};

// A potion or an elixir (potions.json): a stackable bag item the hero drinks in a running
// battle. A potion restores health and/or mana at once; an elixir puts a timed buff on the hero
// (`buff`, a BUFF / UP_STAT effect lasting `buff.maxDuration` rounds). After a drink the same
// template is refused for `cooldown` seconds of the realm's clock. Its item template (the id, the
// name, prices and the bag stack) is in Content::items with itemType CONSUMABLE.
struct Potion {
  std::int64_t id = 0;
  int hp = 0, mp = 0;
  int cooldown = 0;  // seconds
  std::optional<SkillTemplate> buff;
};

struct SkillBranch {
  int id = 0;
  std::string name;
  std::vector<SkillTemplate> skills;
};

struct Skin {
  int id = 0;
  std::array<int, 5> sounds{};  // attack, hurt, block, parry, evasion
};

struct AvatarDef {
  int id = 0;
  std::string name;
  int price = 0, currency = 0, skinId = 0;
  int reqLevel = 0;
  BaseStats requirement;
  int branch = 0;  // 0 = any
};

struct RewardDef {
  int type = 0;  // RewardsType
  int amount = 0, lvl = 0;
  std::int64_t item = 0, consumable = 0;
};

// What an event counts besides its kind's battles: nothing else, a sign-in on a new realm day,
// or an item bought from a vendor (optionally only the template `item`).
enum class EventCounts { Kind = 0, Logins = 1, ItemsBought = 2 };

struct EventDef {
  std::int64_t id = 0;
  int type = 0, kind = 0;  // GameEventType, GameEventKind
  EventCounts counts = EventCounts::Kind;
  std::int64_t item = 0;  // with ItemsBought: only this template counts (0: any)
  int periodicityInDay = 0, conditionCount = 0;
  std::string description;
  bool active = true;
  std::int64_t monster = 0, location = 0, consumable = 0;
  int currency = 0;
  std::int64_t cost = 0;
  std::vector<RewardDef> rewards;
};

struct MailReward {
  int type = 0;  // DropType
  std::int64_t item = 0, consumable = 0;
  int count = 1;
};

struct MailDef {
  std::string title, message;
  std::vector<MailReward> rewards;
};

struct Content {
  std::vector<LevelRow> levels;  // levels[i].level == i + 1
  HeroStart start;
  std::map<std::int64_t, ItemTemplate> items;
  std::map<int, Vendor> vendors;
  std::map<std::int64_t, Consumable> consumables;
  std::map<std::int64_t, Potion> potions;  // by item template id
  std::map<std::int64_t, Monster> monsters;
  MapInfo map;
  std::vector<Tile> tiles;  // in file order
  std::vector<SkillBranch> branches;
  std::vector<Skin> skins;
  std::vector<AvatarDef> avatars;
  std::vector<EventDef> events;
  std::vector<MailDef> welcomeMail;

  const ItemTemplate* Item(std::int64_t id) const;
  const Tile* FindTile(std::int64_t id) const;
  const Potion* FindPotion(std::int64_t templateId) const;
  const LevelRow& Level(int level) const;  // clamped to the table
};

// Reads every file of the folder; throws ContentError (or std::runtime_error for a missing folder).
Content LoadContent(const std::filesystem::path& dataDir);

}  // namespace realm::game
