/*
 * Loads the game's JSON data files into one Content and checks them while reading, so that a bad
 * value stops the load with an error naming file, entry and field. LoadContent runs one loader per
 * file; each loader reads its document, wraps it in Entry objects and copies checked values into
 * the Content. References between files are checked against what earlier loaders stored, which
 * makes the order of calls in LoadContent part of the logic. The small lookup methods serve the
 * finished Content.
 */
#include "realm/game/Content.h"
#include <algorithm>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <fstream>
#include <functional>
#include <limits>
#include <set>
#include <span>
#include <sstream>
#include <string_view>

#include <fmt/format.h>

namespace realm::game {

// The message is built before the three strings are moved into the members, because the base class
// is constructed first. A full one reads: items.json: items[3] (id 7): field "price": -1 is
// outside 0..2147483647. Empty parts are left out together with their punctuation.
ContentError::ContentError(std::string file, std::string entry, std::string field,
                           const std::string& what)
    : std::runtime_error(fmt::format("{}: {}{}{}", file, entry.empty() ? "" : entry + ": ",
                                     field.empty() ? "" : "field \"" + field + "\": ", what)),
      file_(std::move(file)),
      entry_(std::move(entry)),
      field_(std::move(field)) {}

namespace {

using Names = std::span<const char* const>;

// Member names of the wire enumerations, by integer value.
constexpr const char* kItemType[] = {"HELMET",     "NECK",           "CHEST",           "WEIST",
                                     "FEET",       "BOOTS",          "GLOVES",          "LEFT_HAND",
                                     "RIGHT_HAND", "LEFT_HAND_RING", "RIGHT_HAND_RING", "TWO_HAND",
                                     "CONSUMABLE"};
// Entry::Enum returns the position in these lists as the stored value, so inserting or reordering
// a name shifts every value after it. LoadPotions also relies on POTION being 15 and ELIXIR 16
// here.
constexpr const char* kKindType[] = {
    "SWORD",    "AXE",    "HUMMER", "KNIFE", "SHIELD", "STAFF",           "BOW",
    "CROSSBOW", "HEAVY",  "MEDIUM", "LIGHT", "ROBE",   "RIGHT_HAND_RING", "LEFT_HAND_RING",
    "NECKLACE", "POTION", "ELIXIR"};
constexpr const char* kQuality[] = {"NORMAL", "MAGIC", "UNIQUE", "LEGENDARY", "EPIC"};
constexpr const char* kCurrency[] = {"GOLD", "CRYSTAL"};
constexpr const char* kSkillStats[] = {"MAX_HP",
                                       "MAX_MP",
                                       "HP",
                                       "MP",
                                       "STRENGTH",
                                       "AGILITY",
                                       "INTUITION",
                                       "WISDOM",
                                       "VITALITY",
                                       "INTELLIGENCE",
                                       "ATTACK",
                                       "M_ATTACK",
                                       "ARMOR",
                                       "BLOCK",
                                       "CRITICAL_REDUCTION",
                                       "CRITICAL_POWER_REDUCTION",
                                       "ARMOR_REDUCTION",
                                       "EVASION",
                                       "ACCURACY",
                                       "CRITICAL",
                                       "CRITICAL_POWER",
                                       "COUNTER_ATTACK",
                                       "PARRY",
                                       "M_CRITICAL",
                                       "M_CRITICAL_POWER",
                                       "M_ARMOR",
                                       "RENEWAL_SKILLS"};
constexpr const char* kSkillsType[] = {"BUFF", "DEBUFF", "CONTROL", "PASSIVE", "INSTANT"};
// UP_STAT has to stay at position 6, which LoadPotions writes as a plain number for the buff of an
// elixir.
constexpr const char* kSkillsKind[] = {
    "DAMAGE",       "LIFESTEAL",    "MANASTEAL", "RETURN",      "SHIELD", "DESPELL",
    "UP_STAT",      "DOWN_STAT",    "PASSIVE",   "STUN",        "HEAL",   "REDIRECT_DAMAGE",
    "RESURRECTION", "MANA_RESTORE", "MANA_BURN", "MANA_SHIELD", "SILENCE"};
constexpr const char* kAoe[] = {"ONE", "ALL"};
constexpr const char* kTarget[] = {"ALLIES", "ENEMY"};
constexpr const char* kDamageType[] = {"MAGIC", "PHYSICAL", "ALL"};
constexpr const char* kNpcType[] = {"BOT", "BOSS"};
constexpr const char* kRewardsType[] = {"ITEM", "CRYSTALS", "GOLD", "CONSUMABLES", "EXPERIENCE"};
constexpr const char* kEventKind[] = {
    "NONE",     "GENERAL",      "ARENA",           "CONFRONTATION", "COLLECT_CHEST", "DAILY",
    "VIDEO",    "BATTLE_NPC",   "BATTLE_BOSS",     "BATTLE_ARENA",  "ARENA_WIN",     "NPC_WIN",
    "BOSS_WIN", "COLLECT_GOLD", "LEARNING_SKILLS", "BUY_SKIN"};
constexpr const char* kEventType[] = {"RENEWABLE", "PERMANENT", "ACHIEVEMENT", "QUEST"};
// LoadEvents casts the position straight to EventCounts, so the order here must follow that
// enumeration.
constexpr const char* kEventCounts[] = {"KIND", "LOGINS", "ITEMS_BOUGHT"};
constexpr const char* kLocationType[] = {"CASTLE", "VENDOR", "NONE"};
constexpr const char* kDropType[] = {"ITEM", "GOLD", "CONSUMABLES", "CRYSTAL"};
constexpr const char* kConsumablesType[] = {"KEY", "PREMIUM", "EXPERIENCE"};

constexpr int kLocationCastle = 0, kLocationVendor = 1;
// Positions in kDropType and kRewardsType. The two lists are ordered differently: consumables are
// 2 as a drop but 3 as a reward, so these constants are not interchangeable.
constexpr int kDropItem = 0, kDropConsumables = 2;
constexpr int kRewardItem = 0, kRewardConsumables = 3;

// One JSON object of a data file with its place, so that every error names file, entry and field.
class Entry {
 public:
  // Keeps references to the file name and the JSON value, not copies. An Entry must therefore not
  // outlive the File it was made from; the loaders hold that File in a local variable for their
  // whole run.
  Entry(const std::string& file, std::string where, const rapidjson::Value& v)
      : file_(file), where_(std::move(where)), v_(v) {
    if (!v_.IsObject()) Fail("", "expected a JSON object");
  }

  // Being noreturn, it lets the readers below use a value right after a failed check without an
  // else branch, and lets Enum end without a return.
  [[noreturn]] void Fail(std::string_view field, const std::string& what) const {
    throw ContentError(file_, where_, std::string(field), what);
  }

  // An explicit null counts as absent, so it takes the default or fails as missing. The HasMember
  // test has to come first because the index operator of rapidjson asserts on an unknown name.
  bool Has(const char* key) const { return v_.HasMember(key) && !v_[key].IsNull(); }

  // Without a default the member is required. Mind the number of arguments: Int(key, 1, 200) is a
  // required value from 1 to 200, while a fourth argument makes the first number after the key a
  // default.
  std::int64_t Int(const char* key, std::int64_t min = std::numeric_limits<int>::min(),
                   std::int64_t max = std::numeric_limits<int>::max()) const {
    const auto& f = Member(key);
    // A number written with a fraction, such as 5.0, is parsed as a double and refused here.
    if (!f.IsInt64()) Fail(key, "expected an integer");
    const auto n = f.GetInt64();
    if (n < min || n > max) Fail(key, fmt::format("{} is outside {}..{}", n, min, max));
    return n;
  }
  // The default is returned without a range check. Callers can thus use one outside the range to
  // mean "not given": a missing level in heroes.json becomes 0 although the minimum is 1, and the
  // check for gaps then rejects it.
  std::int64_t Int(const char* key, std::int64_t def, std::int64_t min, std::int64_t max) const {
    return Has(key) ? Int(key, min, max) : def;
  }
  // The upper bound defaults to the largest int, so the cast from 64 bits loses nothing as long as
  // callers pass bounds and defaults that fit an int.
  int Int32(const char* key, int def, int min = 0,
            int max = std::numeric_limits<int>::max()) const {
    return static_cast<int>(Int(key, def, min, max));
  }
  double Number(const char* key, double min, double max) const {
    const auto& f = Member(key);
    if (!f.IsNumber()) Fail(key, "expected a number");
    const double d = f.GetDouble();
    if (d < min || d > max) Fail(key, fmt::format("{} is outside {}..{}", d, min, max));
    return d;
  }
  std::string Str(const char* key) const {
    const auto& f = Member(key);
    if (!f.IsString() || f.GetStringLength() == 0) Fail(key, "expected a non-empty text");
    return f.GetString();
  }
  bool Bool(const char* key, bool def) const {
    if (!Has(key)) return def;
    if (!v_[key].IsBool()) Fail(key, "expected true or false");
    return v_[key].GetBool();
  }
  // Turns a name into its position in the list, compared with exact case. A number is not accepted
  // even if it would be a valid position; the error shows the value found and all the allowed
  // names.
  int Enum(const char* key, Names names) const {
    const auto& f = Member(key);
    if (f.IsString()) {
      for (std::size_t i = 0; i < names.size(); ++i)
        if (std::string_view(names[i]) == f.GetString()) return static_cast<int>(i);
    }
    std::string all;
    for (auto n : names) all += (all.empty() ? "" : ", ") + std::string(n);
    Fail(key, fmt::format("unknown name {} (expected one of {})", Text(f), all));
  }
  int Enum(const char* key, Names names, int def) const {
    return Has(key) ? Enum(key, names) : def;
  }
  // The elements of an array member (an absent member is an empty list unless required).
  std::vector<Entry> List(const char* key, bool required = false) const {
    std::vector<Entry> out;
    if (!Has(key)) {
      // Required means only that the member is present; an empty list still passes, and a loader
      // that needs elements has to check for them itself.
      if (required) Fail(key, "missing");
      return out;
    }
    const auto& f = v_[key];
    if (!f.IsArray()) Fail(key, "expected a list");
    for (rapidjson::SizeType i = 0; i < f.Size(); ++i)
      out.emplace_back(file_, Place(key, i, f[i]), f[i]);
    return out;
  }
  // Checks only that the elements are integers. Duplicates are kept, and whether an id exists is
  // left to the caller, which knows the table it refers to.
  std::vector<std::int64_t> Ids(const char* key) const {
    std::vector<std::int64_t> out;
    if (!Has(key)) return out;
    const auto& f = v_[key];
    if (!f.IsArray()) Fail(key, "expected a list of ids");
    for (const auto& e : f.GetArray()) {
      if (!e.IsInt64()) Fail(key, fmt::format("expected an id, found {}", Text(e)));
      out.push_back(e.GetInt64());
    }
    return out;
  }
  // Extends the place with the member's name, so an error inside an elixir's buff reads like
  // "potions[2] (id 40) buff". The member is required; callers test Has first when it is optional.
  Entry Object(const char* key) const {
    return Entry(file_, where_.empty() ? key : where_ + " " + key, Member(key));
  }
  // A map of named numbers; every name must be one of `names`.
  template <class F>
  void NamedNumbers(const char* key, Names names, F&& set) const {
    if (!Has(key)) return;
    const auto& f = v_[key];
    if (!f.IsObject()) Fail(key, "expected an object of named numbers");
    // Passes the position of each name and its value to the callback, in the order of the file.
    // Names that the file leaves out trigger no call, so the caller's target keeps whatever it
    // held before.
    for (const auto& m : f.GetObject()) {
      const std::string name = m.name.GetString();
      std::size_t i = 0;
      while (i < names.size() && name != names[i]) ++i;
      if (i == names.size()) Fail(std::string(key) + "." + name, "unknown name");
      if (!m.value.IsNumber()) Fail(std::string(key) + "." + name, "expected a number");
      set(i, m.value.GetDouble());
    }
  }
  const std::string& where() const { return where_; }

 private:
  // All required reads go through here, so a missing member gets the same error everywhere.
  const rapidjson::Value& Member(const char* key) const {
    if (!Has(key)) Fail(key, "missing");
    return v_[key];
  }
  static std::string Text(const rapidjson::Value& v) {
    if (v.IsString()) return fmt::format("\"{}\"", v.GetString());
    if (v.IsNumber()) return fmt::format("{}", v.GetDouble());
    return "a value of the wrong kind";
  }
  // Adds the id only if it is a readable integer, because this runs before the element is checked
  // and must not fail on a malformed one.
  std::string Place(const char* key, rapidjson::SizeType i, const rapidjson::Value& e) const {
    std::string p = fmt::format("{}{}[{}]", where_.empty() ? "" : where_ + " ", key, i);
    if (e.IsObject() && e.HasMember("id") && e["id"].IsInt64())
      p += fmt::format(" (id {})", e["id"].GetInt64());
    return p;
  }

  const std::string& file_;
  std::string where_;
  const rapidjson::Value& v_;
};

// A parsed data file; owns the document the entries point into.
struct File {
  std::string name;
  rapidjson::Document doc;
};

// Reads in binary mode, so the offset in a parse error counts the bytes as they are in the file.
// Parse copies the strings it needs into the document, which is why the text buffer may end with
// this function.
File Read(const std::filesystem::path& dir, const char* name) {
  File f{name, {}};
  std::ifstream in(dir / name, std::ios::binary);
  if (!in) throw ContentError(name, "", "", "cannot be read from " + (dir / name).string());
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string text = ss.str();
  f.doc.Parse(text.c_str(), text.size());
  if (f.doc.HasParseError())
    throw ContentError(name, "", "",
                       fmt::format("invalid JSON at offset {}: {}", f.doc.GetErrorOffset(),
                                   rapidjson::GetParseError_En(f.doc.GetParseError())));
  return f;
}

BaseStats Stats(const Entry& e, const char* key) {
  BaseStats s;
  // The cast drops any fraction, so 7.9 is stored as 7.
  e.NamedNumbers(key, kBaseStatNames, [&](std::size_t i, double v) { s[i] = static_cast<int>(v); });
  return s;
}

template <class Id>
void Unique(std::set<Id>& seen, Id id, const Entry& e) {
  // The set belongs to the caller and decides the scope: ids are unique among whatever shares that
  // set.
  if (!seen.insert(id).second) e.Fail("id", fmt::format("id {} is used twice", id));
}

void LoadItems(Content& c, const std::filesystem::path& dir) {
  const File f = Read(dir, "items.json");
  const Entry root(f.name, "", f.doc);
  for (const Entry& e : root.List("items", true)) {
    ItemTemplate t;
    t.id = e.Int("id", 1, std::numeric_limits<int>::max());
    t.name = e.Str("name");
    t.itemType = e.Enum("itemType", kItemType);
    t.kind = e.Enum("kind", kKindType);
    t.quality = e.Enum("quality", kQuality);
    t.lvl = e.Int32("lvl", 1, 1);
    t.price = e.Int32("price", 0);
    // A missing buyPrice follows price. With price 100 and no buyPrice, the vendor asks 100, and a
    // sellPrice of 120 is refused further down.
    t.buyPrice = e.Int32("buyPrice", t.price);
    t.sellPrice = e.Int32("sellPrice", 0);
    t.currency = e.Enum("currencyType", kCurrency, 0);
    t.maxStack = e.Int32("maxStack", 1, 1);
    // Base and combat names are joined into one list so that both kinds may stand in "bonuses".
    // Positions 0 to 5 go to bonus and the rest to combat: position 8 is combat[2].
    std::array<const char*, 25> bonusNames{};
    for (std::size_t i = 0; i < 6; ++i) bonusNames[i] = kBaseStatNames[i];
    for (std::size_t i = 0; i < 19; ++i) bonusNames[6 + i] = kCombatNames[i];
    e.NamedNumbers("bonuses", bonusNames, [&](std::size_t i, double v) {
      if (i < 6)
        t.bonus[i] = static_cast<int>(v);
      else
        t.combat[i - 6] = v;
    });
    t.requirement = Stats(e, "requirements");
    if (t.sellPrice > t.buyPrice)
      e.Fail("sellPrice", "a vendor would pay more than it asks; keep it at most buyPrice");
    // emplace leaves an existing entry alone and reports it, so a repeated id stops the load
    // instead of replacing the first item.
    if (!c.items.emplace(t.id, t).second) e.Fail("id", fmt::format("id {} is used twice", t.id));
  }
}

// potions.json: potions and elixirs, each an item template (itemType CONSUMABLE) and its effect.
// A data folder without the file has none.
void LoadPotions(Content& c, const std::filesystem::path& dir) {
  if (!std::filesystem::exists(dir / "potions.json")) return;
  const File f = Read(dir, "potions.json");
  const Entry root(f.name, "", f.doc);
  // Positions in kItemType and kKindType; they must be kept in step with those lists.
  constexpr int kConsumable = 12, kPotion = 15, kElixir = 16;  // ItemType, KindType
  for (const Entry& e : root.List("potions", true)) {
    ItemTemplate t;
    t.id = e.Int("id", 1, std::numeric_limits<int>::max());
    t.name = e.Str("name");
    t.itemType = kConsumable;
    t.kind = e.Enum("kind", kKindType);
    if (t.kind != kPotion && t.kind != kElixir) e.Fail("kind", "expected POTION or ELIXIR");
    t.quality = e.Enum("quality", kQuality);
    t.lvl = e.Int32("lvl", 1, 1);
    t.price = e.Int32("price", 0);
    t.buyPrice = e.Int32("buyPrice", t.price);
    t.sellPrice = e.Int32("sellPrice", 0);
    if (t.sellPrice > t.buyPrice)
      e.Fail("sellPrice", "a vendor would pay more than it asks; keep it at most buyPrice");
    t.currency = e.Enum("currencyType", kCurrency, 0);
    t.maxStack = e.Int32("maxStack", 10, 1);
    Potion p;
    p.id = t.id;
    // A cooldown that is given must lie between 1 and 3600; 0 can only come from leaving it out.
    p.cooldown = e.Int32("cooldown", 0, 1, 3600);
    if (e.Has("restores")) {
      const Entry r = e.Object("restores");
      p.hp = r.Int32("HP", 0, 0, 100000);
      p.mp = r.Int32("MP", 0, 0, 100000);
    }
    if (e.Has("buff")) {
      const Entry b = e.Object("buff");
      // The buff is expressed as a skill template that borrows id and name from the item, and its
      // description too unless the entry has its own. It belongs to no branch in skills.json, so
      // the skill check in LoadMonsters cannot find it.
      SkillTemplate s;
      s.id = t.id;
      s.name = t.name;
      s.description = e.Has("description") ? e.Str("description") : t.name;
      s.iconId = b.Int("iconId", 1, std::numeric_limits<int>::max());
      s.stat = b.Enum("stat", kSkillStats);
      s.type = 0;        // BUFF
      s.kind = 6;        // UP_STAT
      s.targetType = 0;  // ALLIES
      s.damageType = 2;  // ALL
      s.power = b.Int32("power", 0, 1, 100000);
      s.maxDuration = b.Int32("rounds", 0, 1, 50);
      s.canBeDispelled = b.Bool("canBeDispelled", true);
      p.buff = s;
    }
    // The two kinds exclude each other: a potion needs HP or MP and no buff, an elixir exactly the
    // reverse. Each amount is capped at 100000, so the sum cannot overflow.
    if (t.kind == kPotion && (p.buff || p.hp + p.mp == 0))
      e.Fail("restores", "a potion restores HP and/or MP and has no buff");
    if (t.kind == kElixir && (!p.buff || p.hp + p.mp != 0))
      e.Fail("buff", "an elixir has a buff and restores nothing");
    // Stored in items as well, under the same id, so item lookups find potions too and an id
    // already used in items.json is refused.
    if (!c.items.emplace(t.id, t).second) e.Fail("id", fmt::format("id {} is used twice", t.id));
    c.potions.emplace(p.id, std::move(p));
  }
}

void LoadConsumables(Content& c, const std::filesystem::path& dir) {
  const File f = Read(dir, "consumables.json");
  const Entry root(f.name, "", f.doc);
  for (const Entry& e : root.List("consumables", true)) {
    Consumable k;
    k.id = e.Int("id", 1, std::numeric_limits<int>::max());
    k.quality = e.Enum("quality", kQuality);
    k.consumablesType = e.Enum("consumablesType", kConsumablesType);
    k.description = e.Str("description");
    k.iconId = e.Int32("iconId", 0);
    if (!c.consumables.emplace(k.id, k).second)
      e.Fail("id", fmt::format("id {} is used twice", k.id));
  }
}

// Reports a reference to an unknown item against the entry that holds it. It sees only what has
// been loaded so far, so items and potions have to come before its callers.
void NeedItem(const Content& c, const Entry& e, const char* field, std::int64_t id) {
  if (!c.items.contains(id)) e.Fail(field, fmt::format("no item template with id {}", id));
}
void NeedConsumable(const Content& c, const Entry& e, const char* field, std::int64_t id) {
  if (!c.consumables.contains(id)) e.Fail(field, fmt::format("no consumable with id {}", id));
}

void LoadHeroes(Content& c, const std::filesystem::path& dir) {
  const File f = Read(dir, "heroes.json");
  const Entry root(f.name, "", f.doc);
  for (const Entry& e : root.List("levels", true)) {
    LevelRow l;
    l.level = e.Int32("level", 0, 1);
    // The next level must be one above the number of rows read: after three rows only level 4 is
    // accepted. This puts level n at index n - 1, on which Content::Level depends.
    if (l.level != static_cast<int>(c.levels.size()) + 1)
      e.Fail("level", fmt::format("expected level {} (levels run 1, 2, ... without gaps)",
                                  c.levels.size() + 1));
    l.nextLevelExp = e.Int32("nextLevelExp", 0);
    l.maxHP = static_cast<int>(e.Int("maxHP", 1, std::numeric_limits<int>::max()));
    l.maxMP = e.Int32("maxMP", 0);
    l.points = e.Int32("points", 0);
    c.levels.push_back(l);
  }
  // Content::Level takes the last row of the table and would have none to return if it were empty.
  if (c.levels.empty()) root.Fail("levels", "the experience table is empty");

  const Entry s = root.Object("start");
  HeroStart& h = c.start;
  h.avatarId = s.Int32("avatarId", 1, 1);
  h.stats = Stats(s, "stats");
  h.points = s.Int32("points", 0);
  h.gold = s.Int32("gold", 0);
  h.crystals = s.Int32("crystals", 0);
  h.inventorySize = static_cast<int>(s.Int("inventorySize", 1, 200));
  h.equipped = s.Ids("equipped");
  // The item type serves as the slot, so two starting items of one type clash. NeedItem runs first
  // because at() throws a plain exception without file or entry for an unknown id.
  std::set<int> slots;
  for (auto id : h.equipped) {
    NeedItem(c, s, "equipped", id);
    if (!slots.insert(c.items.at(id).itemType).second)
      s.Fail("equipped", fmt::format("two starting items share the slot of item {}", id));
  }
  for (const Entry& g : s.List("items")) {
    const ItemGrant grant{g.Int("item"), g.Int32("count", 1, 1)};
    NeedItem(c, g, "item", grant.item);
    h.items.push_back(grant);
  }
  // Each grant takes one cell whatever its count, so five grants need an inventorySize of at least
  // 5.
  if (static_cast<int>(h.items.size()) > h.inventorySize)
    s.Fail("items", "more starting items than inventory cells");
  for (const Entry& g : s.List("consumables")) {
    const ConsumableGrant grant{g.Int("consumable"), g.Int32("count", 1, 1)};
    NeedConsumable(c, g, "consumable", grant.consumable);
    h.consumables.push_back(grant);
  }
}

void LoadVendors(Content& c, const std::filesystem::path& dir) {
  const File f = Read(dir, "vendors.json");
  const Entry root(f.name, "", f.doc);
  for (const Entry& e : root.List("vendors", true)) {
    Vendor v;
    v.id = e.Int32("id", 0, 1);
    v.name = e.Str("name");
    v.items = e.Ids("items");
    // Every id on sale must be a known template, potions included, since these are in items by
    // now.
    for (auto id : v.items) NeedItem(c, e, "items", id);
    if (!c.vendors.emplace(v.id, v).second) e.Fail("id", fmt::format("id {} is used twice", v.id));
  }
  // The castle screen opens vendors 1 and 2 for the first castle and 3 and 4 for the others.
  for (int id = 1; id <= 4; ++id)
    if (!c.vendors.contains(id)) root.Fail("vendors", fmt::format("vendor {} is missing", id));
}

void LoadMonsters(Content& c, const std::filesystem::path& dir) {
  const File f = Read(dir, "monsters.json");
  const Entry root(f.name, "", f.doc);
  for (const Entry& e : root.List("monsters", true)) {
    Monster m;
    m.id = e.Int("id", 1, std::numeric_limits<int>::max());
    m.name = e.Str("name");
    m.type = e.Enum("type", kNpcType);
    m.lvl = e.Int32("lvl", 1, 1);
    m.avatarId = e.Int32("avatarId", 0);
    m.maxHP = static_cast<int>(e.Int("maxHP", 1, std::numeric_limits<int>::max()));
    m.maxMP = e.Int32("maxMP", 0);
    m.exp = e.Int32("exp", 0);
    m.respawnPeriod = e.Int32("respawnPeriod", 0);
    m.stats = Stats(e, "stats");
    m.skills = e.Ids("skills");
    for (const auto id : m.skills) {
      // Searches all branches for the skill. This needs LoadSkills to have run; otherwise every
      // monster with a skill would be rejected.
      const bool known = std::any_of(c.branches.begin(), c.branches.end(), [id](const auto& b) {
        return std::any_of(b.skills.begin(), b.skills.end(),
                           [id](const SkillTemplate& t) { return t.id == id; });
      });
      if (!known) e.Fail("skills", fmt::format("no skill {} in skills.json", id));
    }
    for (const Entry& d : e.List("drops")) {
      DropRule r;
      r.type = d.Enum("type", kDropType);
      r.chance = d.Number("chance", 0.0, 1.0);
      r.min = d.Int32("min", 1, 0);
      // The lower bound of max is min itself, and so is its default. With min 3 and no max the
      // amount is exactly 3, while a max of 2 is refused as outside the range.
      r.max = d.Int32("max", r.min, r.min);
      // Only items and consumables name what is dropped; gold and crystals need just the amounts.
      if (r.type == kDropItem) {
        r.item = d.Int("item");
        NeedItem(c, d, "item", r.item);
      } else if (r.type == kDropConsumables) {
        r.consumable = d.Int("consumable");
        NeedConsumable(c, d, "consumable", r.consumable);
      }
      m.drops.push_back(r);
    }
    if (!c.monsters.emplace(m.id, m).second) e.Fail("id", fmt::format("id {} is used twice", m.id));
  }
}

void LoadWorld(Content& c, const std::filesystem::path& dir) {
  const File f = Read(dir, "world.json");
  const Entry root(f.name, "", f.doc);
  const Entry m = root.Object("map");
  c.map.minX = static_cast<int>(m.Int("minX", -1000, 1000));
  c.map.minY = static_cast<int>(m.Int("minY", -1000, 1000));
  c.map.width = static_cast<int>(m.Int("width", 1, 1000));
  c.map.height = static_cast<int>(m.Int("height", 1, 1000));
  c.map.startExploredRadius = m.Int32("startExploredRadius", 0, 0, 10);
  const Entry start = m.Object("start");
  c.map.startX = static_cast<int>(start.Int("x"));
  c.map.startY = static_cast<int>(start.Int("y"));
  // Needs the bounds read above, because Contains works on the same map.
  if (!c.map.Contains(c.map.startX, c.map.startY)) m.Fail("start", "lies outside the map");

  std::set<std::int64_t> ids;
  std::set<std::pair<int, int>> cells;
  for (const Entry& e : root.List("tiles", true)) {
    Tile t;
    t.id = e.Int("id", 1, std::numeric_limits<int>::max());
    Unique(ids, t.id, e);
    t.name = e.Str("name");
    t.type = e.Enum("type", kLocationType);
    t.x = static_cast<int>(e.Int("x"));
    t.y = static_cast<int>(e.Int("y"));
    if (!c.map.Contains(t.x, t.y))
      e.Fail("x", fmt::format("({}, {}) lies outside the map", t.x, t.y));
    // One tile per cell; the position is checked apart from the id, as two tiles with different
    // ids could still share a cell.
    if (!cells.insert({t.x, t.y}).second) e.Fail("x", "another tile stands on the same cell");
    t.enabled = e.Bool("enabled", true);
    t.backgroundId = e.Int32("backgroundId", 0);
    t.locationLvl = e.Int32("locationLvl", 1, 1);
    t.countForWin = e.Int32("countForWin", 0);
    t.monsters = e.Ids("monsters");
    for (auto id : t.monsters)
      if (!c.monsters.contains(id)) e.Fail("monsters", fmt::format("no monster with id {}", id));
    // A tile is either a place with a vendor or a hunting location, never both. Castles and
    // vendors must name a loaded vendor and have no monsters; the remaining type, NONE, must have
    // at least one monster.
    if (t.type == kLocationCastle || t.type == kLocationVendor) {
      t.vendorId = static_cast<int>(e.Int("vendorId", 1, std::numeric_limits<int>::max()));
      if (!c.vendors.contains(t.vendorId))
        e.Fail("vendorId", fmt::format("no vendor with id {}", t.vendorId));
      if (!t.monsters.empty()) e.Fail("monsters", "only hunting locations have monsters");
    } else if (t.monsters.empty()) {
      e.Fail("monsters", "a hunting location needs at least one monster");
    }
    c.tiles.push_back(t);
  }
}

void LoadSkills(Content& c, const std::filesystem::path& dir) {
  const File f = Read(dir, "skills.json");
  const Entry root(f.name, "", f.doc);
  // Declared outside the loop over branches, so a skill id is unique across all of them and not
  // only within its own.
  std::set<std::int64_t> skillIds;
  for (const Entry& b : root.List("branches", true)) {
    SkillBranch branch;
    branch.id = b.Int32("id", 0, 1, 8);
    // Branches must arrive as 1, 2, 3 and so on, which puts branch n at index n - 1. A missing id
    // reads as 0 and fails here, and a ninth branch cannot pass because ids end at 8.
    if (branch.id != static_cast<int>(c.branches.size()) + 1)
      b.Fail("id", fmt::format("expected branch {} (branches run 1 to 8 in order)",
                               c.branches.size() + 1));
    branch.name = b.Str("name");
    for (const Entry& e : b.List("skills", true)) {
      SkillTemplate s;
      s.id = e.Int("id", 1, std::numeric_limits<int>::max());
      Unique(skillIds, s.id, e);
      s.branch = branch.id;
      s.name = e.Str("name");
      s.description = e.Str("description");
      // Without an iconId the skill's own id is used.
      s.iconId = e.Int("iconId", s.id, 0, std::numeric_limits<int>::max());
      s.reqLevel = e.Int32("reqLevel", 1, 1);
      s.stat = e.Enum("stat", kSkillStats);
      s.type = e.Enum("type", kSkillsType);
      s.kind = e.Enum("kind", kSkillsKind);
      s.aoe = e.Enum("aoe", kAoe, 0);
      // The defaults are positions: 1 is ENEMY here and PHYSICAL on the next line, so a skill that
      // names neither is a physical one aimed at enemies.
      s.targetType = e.Enum("targetType", kTarget, 1);
      s.damageType = e.Enum("damageType", kDamageType, 1);
      s.maxCooldown = e.Int32("maxCooldown", 0);
      s.maxDuration = e.Int32("maxDuration", 0);
      s.manaCost = e.Int32("manaCost", 0);
      s.power = e.Int32("power", 0);
      s.chance = e.Int32("chance", 100, 0, 100);
      s.maxStack = e.Int32("maxStack", 1, 1);
      s.maxUpgradeCount = e.Int32("maxUpgradeCount", 0);
      s.learnCost = e.Int32("learnCost", 0);
      s.currency = e.Enum("currencyType", kCurrency, 0);
      s.animationIdOnPlayer = e.Int32("animationIdOnPlayer", 0);
      s.animationIdOnEnemy = e.Int32("animationIdOnEnemy", 0);
      s.skillSound = e.Int32("skillSound", 0);
      s.canBeDispelled = e.Bool("canBeDispelled", true);
      branch.skills.push_back(s);
    }
    c.branches.push_back(std::move(branch));
  }
  // The check in the loop catches gaps and a wrong order; this one catches a list that stops
  // early.
  if (c.branches.size() != 8) root.Fail("branches", "expected the eight branches 1 to 8");
}

void LoadAvatars(Content& c, const std::filesystem::path& dir) {
  const File f = Read(dir, "avatars.json");
  const Entry root(f.name, "", f.doc);
  std::set<int> skinIds, avatarIds;
  for (const Entry& e : root.List("skins", true)) {
    Skin s;
    s.id = e.Int32("id", 0, 1);
    Unique(skinIds, s.id, e);
    const Entry snd = e.Object("sounds");
    // The order of the names fixes the meaning of each index in sounds. A sound that is left out
    // becomes 0.
    const char* names[] = {"attackSound", "hurtSound", "blockSound", "parrySound", "evasionSound"};
    for (std::size_t i = 0; i < 5; ++i) s.sounds[i] = snd.Int32(names[i], 0);
    c.skins.push_back(s);
  }
  for (const Entry& e : root.List("avatars", true)) {
    AvatarDef a;
    a.id = e.Int32("id", 0, 1);
    Unique(avatarIds, a.id, e);
    a.name = e.Str("name");
    a.price = e.Int32("price", 0);
    a.currency = e.Enum("currencyType", kCurrency, 0);
    a.skinId = e.Int32("skinId", 0, 1);
    // Skins are read before avatars so that this check can see all of them.
    if (!skinIds.contains(a.skinId)) e.Fail("skinId", fmt::format("no skin with id {}", a.skinId));
    a.branch = e.Int32("branch", 0, 0, 8);
    if (e.Has("requirements")) {
      const Entry r = e.Object("requirements");
      a.reqLevel = r.Int32("lvl", 0);
      for (std::size_t i = 0; i < 6; ++i) a.requirement[i] = r.Int32(kBaseStatNames[i], 0);
    }
    c.avatars.push_back(a);
  }
  // The starting avatar is named in heroes.json, which is read earlier, so the reference can only
  // be checked once all avatars are known.
  if (!avatarIds.contains(c.start.avatarId))
    root.Fail("avatars",
              fmt::format("the heroes' starting avatar {} is missing", c.start.avatarId));
}

// Reads the optional reward list of an entry. An item or consumable reward must name an existing
// one, while for the other types just amount and lvl are read.
std::vector<RewardDef> Rewards(const Content& c, const Entry& e) {
  std::vector<RewardDef> out;
  for (const Entry& r : e.List("rewards")) {
    RewardDef d;
    d.type = r.Enum("type", kRewardsType);
    d.amount = r.Int32("amount", 0);
    d.lvl = r.Int32("lvl", 0);
    if (d.type == kRewardItem) {
      d.item = r.Int("item");
      NeedItem(c, r, "item", d.item);
    } else if (d.type == kRewardConsumables) {
      d.consumable = r.Int("consumable");
      NeedConsumable(c, r, "consumable", d.consumable);
    }
    out.push_back(d);
  }
  return out;
}

void LoadEvents(Content& c, const std::filesystem::path& dir) {
  const File f = Read(dir, "events.json");
  const Entry root(f.name, "", f.doc);
  std::set<std::int64_t> ids;
  for (const Entry& e : root.List("events", true)) {
    EventDef d;
    d.id = e.Int("id", 1, std::numeric_limits<int>::max());
    Unique(ids, d.id, e);
    d.type = e.Enum("type", kEventType);
    d.kind = e.Enum("kind", kEventKind);
    d.counts = static_cast<EventCounts>(e.Enum("counts", kEventCounts, 0));
    // An event that counts something other than its kind must leave the kind at NONE, position 0,
    // so that no event has two things to count.
    if (d.counts != EventCounts::Kind && d.kind != 0)
      e.Fail("counts", "an event counting logins or purchases has the kind NONE");
    d.item = e.Int("item", 0, 0, std::numeric_limits<int>::max());
    // From here on 0 means "not given" for item, monster, location and consumable, and the lookups
    // are skipped for it. Real ids start at 1, so the two cannot be confused.
    if (d.item && d.counts != EventCounts::ItemsBought)
      e.Fail("item", "only an event counting ITEMS_BOUGHT names an item");
    if (d.item) NeedItem(c, e, "item", d.item);
    d.periodicityInDay = e.Int32("periodicityInDay", 0);
    d.conditionCount = e.Int32("conditionCount", 1, 1);
    d.description = e.Str("description");
    d.active = e.Bool("active", true);
    d.monster = e.Int("monster", 0, 0, std::numeric_limits<int>::max());
    if (d.monster && !c.monsters.contains(d.monster))
      e.Fail("monster", fmt::format("no monster with id {}", d.monster));
    d.location = e.Int("location", 0, 0, std::numeric_limits<int>::max());
    // Looks among the tiles, so the world has to be loaded before the events.
    if (d.location && !c.FindTile(d.location))
      e.Fail("location", fmt::format("no world tile with id {}", d.location));
    d.consumable = e.Int("consumable", 0, 0, std::numeric_limits<int>::max());
    if (d.consumable) NeedConsumable(c, e, "consumable", d.consumable);
    d.currency = e.Enum("currencyType", kCurrency, 0);
    d.cost = e.Int("cost", 0, 0, std::numeric_limits<int>::max());
    d.rewards = Rewards(c, e);
    c.events.push_back(std::move(d));
  }
}

void LoadMail(Content& c, const std::filesystem::path& dir) {
  const File f = Read(dir, "mail.json");
  const Entry root(f.name, "", f.doc);
  // The list is optional, but mail.json itself must exist, because Read throws if it cannot open
  // the file.
  for (const Entry& e : root.List("welcome")) {
    MailDef m;
    m.title = e.Str("title");
    m.message = e.Str("message");
    for (const Entry& r : e.List("rewards")) {
      MailReward w;
      // Mail uses the type list of monster drops, not the one of event rewards, so the matching
      // constants are the kDrop ones.
      w.type = r.Enum("type", kDropType);
      w.count = r.Int32("count", 1, 1);
      if (w.type == kDropItem) {
        w.item = r.Int("item");
        NeedItem(c, r, "item", w.item);
      } else if (w.type == kDropConsumables) {
        w.consumable = r.Int("consumable");
        NeedConsumable(c, r, "consumable", w.consumable);
      }
      m.rewards.push_back(w);
    }
    c.welcomeMail.push_back(std::move(m));
  }
}

}  // namespace

// Returns null for an unknown id. The pointer leads into this Content and holds only as long as
// the Content does.
const ItemTemplate* Content::Item(std::int64_t id) const {
  const auto it = items.find(id);
  return it == items.end() ? nullptr : &it->second;
}

const Tile* Content::FindTile(std::int64_t id) const {
  // Tiles are kept in file order without an index, so this is a linear search; it returns null
  // when no tile has the id.
  for (const auto& t : tiles)
    if (t.id == id) return &t;
  return nullptr;
}

const Potion* Content::FindPotion(std::int64_t templateId) const {
  const auto it = potions.find(templateId);
  return it == potions.end() ? nullptr : &it->second;
}

const LevelRow& Content::Level(int level) const {
  // Levels below 1 take the first row and levels past the table take the last: with 60 rows, level
  // 0 gives index 0 and level 75 gives index 59. Negative levels are caught before the conversion
  // to an unsigned index, where they would turn into huge values. The table must not be empty, or
  // size() - 1 would wrap around.
  const auto i = std::clamp<std::size_t>(level < 1 ? 0 : level - 1, 0, levels.size() - 1);
  return levels[i];
}

Content LoadContent(const std::filesystem::path& dataDir) {
  if (!std::filesystem::is_directory(dataDir))
    throw std::runtime_error("game data folder " + dataDir.string() +
                             " does not exist; pass the folder holding items.json and the rest");
  // Filled step by step and returned only if every loader succeeds; an exception from one of them
  // discards the whole, so no caller sees half the data.
  Content c;
  // Order matters: later files refer to entries of earlier ones.
  LoadItems(c, dataDir);
  LoadPotions(c, dataDir);  // after the items, whose ids it shares
  LoadConsumables(c, dataDir);
  // Names items and consumables for the starting hero, and sets the starting avatar that
  // LoadAvatars checks later.
  LoadHeroes(c, dataDir);
  LoadVendors(c, dataDir);
  LoadSkills(c, dataDir);  // before the monsters, which name skills
  LoadMonsters(c, dataDir);
  // Needs both vendors and monsters, which its tiles refer to.
  LoadWorld(c, dataDir);
  LoadAvatars(c, dataDir);
  // Refers to items, consumables, monsters and tiles, so it has to follow all of their loaders.
  LoadEvents(c, dataDir);
  LoadMail(c, dataDir);
  return c;
}

}  // namespace realm::game
