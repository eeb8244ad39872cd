// The one field table per record: wire key, member and enumeration form, in declaration order.
// Both the reader and the writer walk these tables; nothing else lists a record's fields.
#pragma once

#include <string_view>
#include <tuple>

#include "protocol/Records.h"

namespace velmora::wire {

// How an enumeration field is written; reading accepts both forms.
enum class EnumForm { Name, Int };

// One table entry. The record type and the member type are both part of the entry's type, so the
// entries of a table differ in type and sit in a tuple, not an array; code that walks the tuple
// knows each member's exact type at compile time.
template <class R, class M>
struct FieldDesc {
  // Not owned. The macros below pass string literals, which live as long as the program; a key
  // taken from a temporary string would dangle.
  std::string_view key;
  // A pointer to member names a field without an object. `record.*member` gives the field of a
  // particular record: assignable on a mutable record, read-only on a const one.
  M R::*member;
  // Present on each entry, but it only means something when M is an enumeration.
  EnumForm form;
};

// Deduces R and M from the member pointer, so a table line need not spell them. R becomes the
// class that declares the member: naming an inherited member through a derived class still yields
// an entry for the base class.
template <class R, class M>
constexpr FieldDesc<R, M> Field(std::string_view key, M R::*member,
                                EnumForm form = EnumForm::Name) {
  return {key, member, form};
}

// Declared but not defined here, so asking for the table of a type that has none stops the build
// instead of silently giving a record without fields.
template <class R>
struct Fields;

// Defines the table of T. The field macros in the argument list refer to Self, which has a meaning
// only inside this specialization: in Level's table, F(id) becomes Field("id", &Level::id). The
// order of the arguments is the order of the tuple. Static constexpr data members are implicitly
// inline, so the header can be included in many source files without a separate definition. `name`
// is the type's spelling as written in the macro call.
#define WIRE_RECORD(T, ...)                                    \
  template <>                                                  \
  struct Fields<T> {                                           \
    using Self = T;                                            \
    static constexpr std::string_view name = #T;               \
    static constexpr auto list = std::make_tuple(__VA_ARGS__); \
  };
// Puts the base's entries first and the record's own after them: GetFriendResponse gets code,
// description, friends, characters. The base's table must already be defined above, because its
// list is read here. The copied entries keep the base as their R, so code that walks the list must
// not expect R to equal T; a base member pointer still works on a derived object.
#define WIRE_DERIVED(T, Base, ...)                                                                 \
  template <>                                                                                      \
  struct Fields<T> {                                                                               \
    using Self = T;                                                                                \
    static constexpr std::string_view name = #T;                                                   \
    static constexpr auto list = std::tuple_cat(Fields<Base>::list, std::make_tuple(__VA_ARGS__)); \
  };
// The member's spelling is also its wire key, including case: Level sends "id" but
// VelmoraCharacter sends "Id". Renaming a member therefore changes the format unless its entry
// moves to KEY with the old key. These short macro names are undefined at the end of the header so
// that they don't reach the files that include it.
#define F(m) Field(#m, &Self::m)
// For a member whose wire key differs from its C++ name: Battle's isFinished travels as
// "finished", and Skill's Branch as "branch". The enumeration form stays Name.
#define KEY(key, m) Field(key, &Self::m)
// Same key rule as F, but the enumeration is written as its number. WorldTileInfo's type and
// AuthorizationMSG's status use it; changing either to F would change the written value from a
// number to a name.
#define INT(m) Field(#m, &Self::m, EnumForm::Int)

// A member missing from its record's table is skipped by code that walks the table, and nothing
// here reports the gap, so a new member needs an entry as well as a declaration. Tables may stand
// in any order except that a base comes before the records derived from it: VelmoraCharacter
// before Npc, ResponseBase before the three responses built on it.
WIRE_RECORD(Level, F(id), F(nexlevelexp))
WIRE_RECORD(Premium, F(id), F(active), F(endDays))
WIRE_RECORD(SkinSound, F(attackSound), F(hurtSound), F(blockSound), F(parrySound), F(evasionSound))
WIRE_RECORD(Item, F(id), F(name), F(strength), F(agility), F(intuition), F(wisdom), F(vitality),
            F(intelligence), F(itemType), F(quality), F(kind), F(inventorycell), F(count), F(price),
            F(buy_price), F(sell_price), F(currencyType), F(equipped), F(base_item_id), F(maxHp),
            F(maxMp), F(attack), F(mattack), F(armor), F(block), F(criticalReduction),
            F(criticalPowerReduction), F(armorreduction), F(evasion), F(accuracy), F(critical),
            F(criticalPower), F(counterattack), F(parry), F(mcritical), F(mcriticalpower),
            F(marmor), F(renewalskills), F(lvl), F(req_strength), F(req_agility), F(req_intuition),
            F(req_wisdom), F(req_vitality), F(req_intelligence))
WIRE_RECORD(EquipmentCharacter, F(id), F(head_item), F(neck_item), F(chest_item), F(waist_item),
            F(feet_item), F(boots_item), F(gloves_item), F(left_hand_item), F(right_hand_item),
            F(two_hand), F(left_hand_ring_item), F(right_hand_ring_item))
WIRE_RECORD(Skill, F(id), F(accountId), F(baseSkillId), F(name), F(description), F(iconId),
            F(level), F(reqLevel), KEY("branch", Branch), F(stat), F(type), F(kind), F(aoe),
            F(targetType), F(damageType), F(cooldown), F(maxCooldown), F(duration), F(maxDuration),
            F(target), F(canBeDispelled), F(active), F(chance), F(stack), F(power), F(maxStack),
            F(rate), F(manaCost), F(maxUpgradeCount), F(learnCost), F(animationIdOnPlayer),
            F(animationIdOnEnemy), F(skillSound), KEY("currencyType", CurrencyType))
WIRE_RECORD(ConsumablesBase, F(id), F(qualityType), F(consumablesType), F(description), F(iconId))
WIRE_RECORD(ConsumablesItems, F(id), F(accountId), F(consumablesBase), F(count))
WIRE_RECORD(Friend, F(accepted), F(waitForMyApproval), F(accountId), F(friendAccountId))
WIRE_RECORD(VelmoraCharacter, F(Id), F(accountId), F(avatarId), F(name), F(lvl), F(maxHP), F(maxMP),
            F(HP), F(MP), F(Exp), F(Points), F(HPregen), F(MpRegen), F(online),
            KEY("reqOnBattle", isReqOnBattle), KEY("isOnBattle", onBattle), F(battleId), F(level),
            F(Strength), F(Agility), F(Intuition), F(Wisdom), F(Vitality), F(Intelligence),
            F(Attack), F(Mattack), F(Armor), F(Block), F(CriticalReduction),
            F(CriticalPowerReduction), F(Armorreduction), F(Evasion), F(Accuracy), F(Critical),
            F(CriticalPower), F(Counterattack), F(Parry), F(Mcritical), F(Mcriticalpower),
            F(Marmor), F(Renewalskills), F(Clanid), F(CountOfbattles), F(CountOfWinBattles),
            F(CountOfLossBattles), F(equipmentCharacter), F(goldCount), F(crystals),
            F(inventorysize), F(arenaRating), F(noAds), F(skillsBranch), F(chatBan), F(partyId),
            F(premium), F(arenaLeague), F(Type), F(skinSounds), F(CharactersSkill),
            F(consumablesItems), F(friends))
WIRE_DERIVED(Npc, VelmoraCharacter, F(respawnPeriod))
WIRE_RECORD(Avatar, F(id), F(req_lvl), F(req_strength), F(req_agility), F(req_intuition),
            F(req_wisdom), F(req_vitality), F(req_intelligence), F(name), F(price), F(skinId),
            F(req_branch), F(currencyType))

WIRE_RECORD(ReadinessOfPlayers, KEY("ready", isReady),
            KEY("animationFinished", isAnimationFinished))
WIRE_RECORD(BattleStatistics, F(damageDeal), F(getEXP))
WIRE_RECORD(RoundInfo, F(firstTeamReady), F(secondTeamReady), F(playersBattleStatistics))
WIRE_RECORD(RoundInstant, F(hitEnemy))
WIRE_RECORD(InstantResult, F(partOfBody), F(resultType), F(damage))
WIRE_RECORD(SkillResult, F(resultType), F(damage), F(heal), F(returnDamage), F(success),
            F(depeledSkill), F(charactersSkill))
WIRE_RECORD(RoundResult, F(instantResults), F(skillsResults))
WIRE_RECORD(Battle, F(id), F(battleType), F(timer), F(round), F(roundInfo),
            KEY("finished", isFinished), F(winnerTeam), F(canDelete), F(firstTeam), F(secondTeam),
            F(roundDefense), F(roundInstant), F(roundUseSkills), F(buffs), F(roundResults),
            F(firstTeamfocus), F(secondTeamfocus), F(itemDrop), F(goldDrop), F(consumablesDrop))

WIRE_RECORD(ResponseBase, F(code), F(description))
WIRE_DERIVED(BattleRegRepoResponse, ResponseBase, F(currentRegistrations), F(requiredRegistrations),
             F(respawnTime), F(bossNpc), F(finished))
WIRE_DERIVED(GetFriendResponse, ResponseBase, F(friends), F(characters))
WIRE_DERIVED(SkillsBranchResponse, ResponseBase, F(SkillList), F(CharacterSkills))

WIRE_RECORD(WorldPosition, F(id), F(x), F(y))
WIRE_RECORD(TileCell, F(x), F(y), F(z))
WIRE_RECORD(WorldTileInfo, F(id), F(position), F(name), F(enabled), F(winPlayer), F(countForWin),
            INT(type), F(vendorId), F(backgroundId), F(locationLvl))

WIRE_RECORD(PartyParticipant, F(name), F(lvl), F(branch), F(avatarId), F(position), F(accepted))
WIRE_RECORD(Party, F(partyId), F(leaderId), F(partyMembers))
WIRE_RECORD(PartyInvite, F(partyId), F(inviterName), F(deleted))
WIRE_RECORD(ChatMessage, F(message), F(language), F(characterName), F(characterFrom),
            F(characterToName), F(characterTo), F(chatType), F(avatarId), F(level), F(partyId),
            F(createDate))
WIRE_RECORD(EmailReward, F(id), F(type), F(item), F(emailId), F(consumables), F(count))
WIRE_RECORD(GameEmail, F(id), F(accountId), F(title), F(message), F(isRead), F(emailRewards))

WIRE_RECORD(Reward, F(id), F(rewardsType), F(eventId), F(lvl), F(amount), F(item), F(consumables))
WIRE_RECORD(Drop, F(id), F(type), F(item), F(npc), F(consumables), F(item_id), F(npc_id),
            F(consumables_id), F(drop_chance), F(max_count), F(min_count))
WIRE_RECORD(GameEvent, F(id), F(type), F(kind), F(periodicityInDay), F(timeLeftInMin),
            F(conditionCount), F(npc_id), F(consumables_id), F(npc), F(consumables), F(active),
            F(description), F(rewards), F(location), F(currencyType), F(cost))
WIRE_RECORD(PlayerGameEvent, F(id), F(accountId), F(finished), F(currentConditionCount),
            F(gameEvent))

WIRE_RECORD(AESEncryptedText, F(salt), F(secret), F(encryptedText))
WIRE_RECORD(RewardReq, F(encryptedText), F(secret), F(rewards))
WIRE_RECORD(PremiumAccountReq, F(encryptedText), F(premiumInDay))
WIRE_RECORD(AuthorizationMSG, INT(status), F(message))
WIRE_RECORD(VelmoraMessage, F(command), F(code), F(stat), F(id), F(token), F(character), F(battle),
            F(chatMessage), F(invite), F(party))

#undef INT
#undef KEY
#undef F
#undef WIRE_DERIVED
#undef WIRE_RECORD

}  // namespace velmora::wire
