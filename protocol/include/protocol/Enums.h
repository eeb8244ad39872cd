// Shared enumerations of the server link. Member names and their order (value = position, from 0)
// are part of the wire format: they are spelled exactly as the server spells them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace velmora {

// Name table of an enumeration, filled by VELMORA_ENUM.
template <class E>
struct EnumInfo;

namespace detail {

// Names are separated by commas, so there is one more name than commas: "GOLD, CRYSTAL" has one
// comma and gives 2. An empty list would still count as 1.
constexpr std::size_t CountEnumNames(std::string_view list) {
  std::size_t count = 1;
  for (char c : list) count += c == ',' ? 1 : 0;
  return count;
}

// Cuts the list at its commas and trims spaces, so "GOLD, CRYSTAL" gives "GOLD" and "CRYSTAL". The
// results are views into the list, not copies, so its characters must outlive the table. If N
// exceeds the number of names, the remaining entries stay empty.
template <std::size_t N>
constexpr std::array<std::string_view, N> SplitEnumNames(std::string_view list) {
  std::array<std::string_view, N> names{};
  std::size_t i = 0;
  while (i < N) {
    std::size_t end = list.find(',');
    std::string_view name = list.substr(0, end);
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    names[i++] = name;
    // The last name has no comma after it. Going on would add 1 to npos, which wraps to 0, so
    // nothing would be removed and the last name would be read again.
    if (end == std::string_view::npos) break;
    list.remove_prefix(end + 1);
  }
  return names;
}

}  // namespace detail

// The enum and its name table come from the same tokens, so a name's position equals its value.
// This holds only while members have no explicit values: "A = 3" would put the whole text into the
// table and break the match. Stringizing turns line breaks between members into single spaces,
// which is why trimming spaces is enough.
#define VELMORA_ENUM(Type, ...)                                                               \
  enum class Type : std::int32_t { __VA_ARGS__ };                                             \
  template <>                                                                                 \
  struct EnumInfo<Type> {                                                                     \
    static constexpr std::string_view typeName = #Type;                                       \
    static constexpr std::string_view list = #__VA_ARGS__;                                    \
    static constexpr auto names = detail::SplitEnumNames<detail::CountEnumNames(list)>(list); \
  };

// Values run from HELMET at 0 to CONSUMABLE at 12. A member inserted or moved shifts the value of
// those after it, here and in the other lists.
VELMORA_ENUM(ItemType, HELMET, NECK, CHEST, WEIST, FEET, BOOTS, GLOVES, LEFT_HAND, RIGHT_HAND,
             LEFT_HAND_RING, RIGHT_HAND_RING, TWO_HAND, CONSUMABLE)
VELMORA_ENUM(KindType, SWORD, AXE, HUMMER, KNIFE, SHIELD, STAFF, BOW, CROSSBOW, HEAVY, MEDIUM,
             LIGHT, ROBE, RIGHT_HAND_RING, LEFT_HAND_RING, NECKLACE, POTION, ELIXIR)
VELMORA_ENUM(QualityType, NORMAL, MAGIC, UNIQUE, LEGENDARY, EPIC)
VELMORA_ENUM(CurrencyType, GOLD, CRYSTAL)
VELMORA_ENUM(Stats, STRENGTH, AGILITY, INTUIITION, WISDOM, VITALYTY, INTELELIGENCE, RESET)
VELMORA_ENUM(SkillStats, MAX_HP, MAX_MP, HP, MP, STRENGTH, AGILITY, INTUITION, WISDOM, VITALITY,
             INTELLIGENCE, ATTACK, M_ATTACK, ARMOR, BLOCK, CRITICAL_REDUCTION,
             CRITICAL_POWER_REDUCTION, ARMOR_REDUCTION, EVASION, ACCURACY, CRITICAL, CRITICAL_POWER,
             COUNTER_ATTACK, PARRY, M_CRITICAL, M_CRITICAL_POWER, M_ARMOR, RENEWAL_SKILLS)
VELMORA_ENUM(SkillsType, BUFF, DEBUFF, CONTROL, PASSIVE, INSTANT)
VELMORA_ENUM(SkillsKind, DAMAGE, LIFESTEAL, MANASTEAL, RETURN, SHIELD, DESPELL, UP_STAT, DOWN_STAT,
             PASSIVE, STUN, HEAL, REDIRECT_DAMAGE, RESURRECTION, MANA_RESTORE, MANA_BURN,
             MANA_SHIELD, SILENCE)
VELMORA_ENUM(SkillsAOE, ONE, ALL)
VELMORA_ENUM(SkillsTarget, ALLIES, ENEMY)
VELMORA_ENUM(DamageType, MAGIC, PHYSICAL, ALL)
VELMORA_ENUM(BattleType, BOSS, NPC, ONE_TO_ONE, THREE_TO_THREE, FIVE_TO_FIVE)
VELMORA_ENUM(PartOfBody, HEAD, NECK, CHEST, BELT, LEGS)
VELMORA_ENUM(ResultType, DAMAGE, BLOCK, PARRY, EVASION, CRITICAL, COUNTERATTACK)
VELMORA_ENUM(NpcType, BOT, BOSS)
VELMORA_ENUM(ArenaLeague, NOVICE, BRONZE, SILVER, GOLD, PLATINUM, ABSOLUTE)
VELMORA_ENUM(RewardsType, ITEM, CRYSTALS, GOLD, CONSUMABLES, EXPERIENCE)
VELMORA_ENUM(GameEventKind, NONE, GENERAL, ARENA, CONFRONTATION, COLLECT_CHEST, DAILY, VIDEO,
             BATTLE_NPC, BATTLE_BOSS, BATTLE_ARENA, ARENA_WIN, NPC_WIN, BOSS_WIN, COLLECT_GOLD,
             LEARNING_SKILLS, BUY_SKIN)
VELMORA_ENUM(GameEventType, RENEWABLE, PERMANENT, ACHIEVEMENT, QUEST)
VELMORA_ENUM(LocationType, CASTLE, VENDOR, NONE)
VELMORA_ENUM(DropType, ITEM, GOLD, CONSUMABLES, CRYSTAL)
VELMORA_ENUM(ConsumablesType, KEY, PREMIUM, EXPERIENCE)
VELMORA_ENUM(ChatType, GENERAL, PRIVATE, GUILD, LOCAL, PARTY)
// Vocabulary of the real-time message.
VELMORA_ENUM(Command, AUTH, BATTLE, VERIFYNAME, BATTLE_REGISTRATION, BATTLE_CANCELLATION, UPDATE,
             PING, PARTY_INVITE)
VELMORA_ENUM(Code, SUCCESS, ERROR, CHAT_MSG, UPDATE_AVATAR, UPDATE_STATS, UPDATE_BATTLE,
             UPDATE_BATTLE_ANIMATION, UPDATE_DISCONNECTED, ONE_TO_ONE, TWO_TO_TWO, ONE_TO_ONE_BOT,
             PARTY_UPDATE, BATTLE_ACCEPT)
// Kept on the device only.
VELMORA_ENUM(TutorialType, CHARACTER, WORLD, SPEELBOOCK)

#undef VELMORA_ENUM

// The member's wire name, or "" for a value that is no member.
template <class E>
constexpr std::string_view EnumName(E value) {
  constexpr auto& names = EnumInfo<E>::names;
  // Widening to a signed 64-bit number keeps a negative value negative, so the range test catches
  // it before the conversion to an unsigned index.
  auto index = static_cast<std::int64_t>(value);
  // An enum variable can hold a number outside its members: QualityType has five, so 4 gives
  // "EPIC" and 5 gives an empty name.
  return index >= 0 && index < static_cast<std::int64_t>(names.size())
             ? names[static_cast<std::size_t>(index)]
             : std::string_view{};
}

// The member with exactly this name (letter case included).
template <class E>
constexpr std::optional<E> EnumFromName(std::string_view name) {
  constexpr auto& names = EnumInfo<E>::names;
  // The position found is the value itself: "CRYSTAL" in CurrencyType gives 1, while "crystal"
  // runs through the table and gives nullopt.
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return static_cast<E>(i);
  }
  return std::nullopt;
}

// The member with this integer value.
template <class E>
constexpr std::optional<E> EnumFromInt(std::int64_t value) {
  // The parameter is wider than the enum so that the test comes before any narrowing. Cut to 32
  // bits first, 4294967296 would become 0 and pass as the first member.
  if (value < 0 || value >= static_cast<std::int64_t>(EnumInfo<E>::names.size()))
    return std::nullopt;
  return static_cast<E>(value);
}

// Does no range check: a value that is no member comes back as its plain number. For real members,
// EnumFromInt reverses it.
template <class E>
constexpr std::int32_t EnumValue(E value) {
  return static_cast<std::int32_t>(value);
}

}  // namespace velmora
