// Potions and elixirs drunk in a running battle through the real operation and socket of an
// in-process realm: the pushed battle carries the new health and the elixir's buff, the bag's
// stack shrinks, the cooldown runs on the realm's clock, hostile calls change nothing, and a
// stored battle replays its drinks.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "SocketPlayer.h"
#include "protocol/Json.h"
#include "realm/game/GameModule.h"
#include "realm/testkit/RealmHarness.h"

namespace {

using realm::game::test::RealmHarness;
using realm::game::test::Reply;
using realm::game::test::WsClient;
using velmora::Battle;
using velmora::Ptr;
using velmora::VelmoraMessage;
using Items = std::vector<Ptr<velmora::Item>>;

constexpr std::int64_t kMinorHealing = 3001;  // +60 HP, 20 s, 15 gold
constexpr std::int64_t kBearElixir = 3101;    // attack +6 for 3 rounds, 60 s, 60 gold
constexpr std::int64_t kRenewal = 3105;       // an elixir of level 3, 55 gold

struct Player : realm::game::test::SocketPlayer {
  Player(RealmHarness& realm, const std::string& account) : SocketPlayer(realm, account, 60) {}

  Ptr<Battle> NextBattle(const std::function<bool(const Battle&)>& accept = nullptr) {
    const auto m = Next([&](const VelmoraMessage& m) {
      return m.command == velmora::Command::BATTLE && m.battle && (!accept || accept(*m.battle));
    });
    return m ? m->battle : nullptr;
  }
  Items Bag() {
    auto list = velmora::DecodeList<velmora::Item>(realm.Get(As("/invent/getInvent")).body);
    return list ? *list : Items{};
  }
  std::string Snapshot() { return realm.Get(As("/invent/getInvent")).body; }
  Ptr<velmora::Item> Owned(std::int64_t templateId) {
    for (const auto& it : Bag())
      if (it && it->base_item_id == templateId) return it;
    return nullptr;
  }
  // The owned id of one item of that template, as text ("" when the bag has none).
  std::string IdOf(std::int64_t templateId) {
    const auto it = Owned(templateId);
    return it ? std::to_string(it->id) : "";
  }
  int CountOf(std::int64_t templateId) {
    int n = 0;
    for (const auto& it : Bag())
      if (it && it->base_item_id == templateId) n += it->count;
    return n;
  }
  void Buy(std::int64_t templateId) {
    velmora::Item offer;
    offer.id = templateId;
    offer.base_item_id = templateId;
    const Reply r = realm.Post(As("/vendor/buyItems") + "&buy=true", velmora::Encode(offer));
    ASSERT_EQ(r.status, 200) << r.body;
  }
  Reply Drink(const std::string& battleId, const std::string& itemId) {
    return realm.Post(As("/battle/useItem") + "&battleId=" + battleId + "&itemId=" + itemId, "");
  }
};

const velmora::VelmoraCharacter* Member(const Battle& b, const std::string& id) {
  for (const auto* team : {&b.firstTeam, &b.secondTeam})
    if (*team)
      if (const auto* f = (*team)->Find(id); f && *f) return f->get();
  return nullptr;
}

// A fighter's health in a pushed battle, -1 when it is not in it.
int HpOf(const Battle& b, const std::string& id) {
  const auto* f = Member(b, id);
  return f ? f->HP : -1;
}

const velmora::Skill* BuffOf(const Battle& b, const std::string& id, std::int64_t skill) {
  if (!b.buffs) return nullptr;
  const auto* list = b.buffs->Find(id);
  if (!list || !*list) return nullptr;
  for (const auto& s : **list)
    if (s && s->id == skill) return s.get();
  return nullptr;
}

class BattleItems : public testing::Test {
 protected:
  // The hero starts the battle wounded: 20 HP and no rest since a battle that just ended.
  void Wound(const std::string& account, int hp) {
    realm.Sql("UPDATE game_heroes SET hp = " + std::to_string(hp) + " WHERE account_id = ?",
              account);
    realm.Sql("INSERT INTO battle_rest(account_id, ended_at) VALUES(?, " +
                  std::to_string(realm.clock().NowSeconds()) + ")",
              account);
  }
  std::string Form(const std::string& body) {
    const Reply r = realm.Post("/realm-admin/battle/form", body, RealmHarness::kAdminKey);
    EXPECT_EQ(r.status, 200) << r.body;
    const auto start = r.body.find(":\"") + 2;
    return r.body.substr(start, r.body.rfind('"') - start);
  }
  void Advance(int seconds) {
    ASSERT_EQ(realm
                  .Post("/realm-admin/clock", "{\"advance\":" + std::to_string(seconds) + "}",
                        RealmHarness::kAdminKey)
                  .status,
              200);
  }

  RealmHarness realm;
};

TEST_F(BattleItems, APotionHealsInThePushedBattleTakesOneAndWaitsForItsCooldown) {
  Player alice(realm, "alice");
  alice.Buy(kMinorHealing);
  alice.Buy(kMinorHealing);
  const auto potion = alice.Owned(kMinorHealing);
  ASSERT_TRUE(potion);
  EXPECT_EQ(alice.CountOf(kMinorHealing), 2);
  EXPECT_EQ(potion->itemType, velmora::ItemType::CONSUMABLE);
  EXPECT_EQ(potion->kind, velmora::KindType::POTION);
  Wound("alice", 20);
  const std::string battle = Form(R"({"first":["alice"],"monsters":[1],"seed":5})");
  const auto start = alice.NextBattle();
  ASSERT_TRUE(start);
  const auto* before = Member(*start, "alice");
  ASSERT_TRUE(before);
  EXPECT_EQ(before->HP, 20);

  const Reply r = alice.Drink(battle, std::to_string(potion->id));
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(r.body, "20") << "the cooldown in seconds";
  const auto healed = alice.NextBattle([](const Battle& b) {
    const auto* me = Member(b, "alice");
    return me && me->HP != 20;
  });
  ASSERT_TRUE(healed);
  EXPECT_EQ(HpOf(*healed, "alice"), 80);
  EXPECT_EQ(alice.CountOf(kMinorHealing), 1);

  // On cooldown (the template's, whichever stack it comes from): refused, nothing taken.
  const auto other = alice.Owned(kMinorHealing);
  ASSERT_TRUE(other);
  const std::string bag = alice.Snapshot();
  const Reply again = alice.Drink(battle, std::to_string(other->id));
  EXPECT_EQ(again.status, 409);
  EXPECT_NE(again.body.find("cooldown"), std::string::npos) << again.body;
  EXPECT_EQ(alice.Snapshot(), bag);

  // The cooldown is the realm's clock: 20 s later the last one may be drunk, and then none is
  // left to drink.
  Advance(20);
  ASSERT_EQ(alice.Drink(battle, std::to_string(other->id)).status, 200);
  EXPECT_EQ(alice.CountOf(kMinorHealing), 0);
  // 80 + 60 is more than the hero holds: the draught fills it to its maximum.
  const auto full = alice.NextBattle([](const Battle& b) {
    const auto* me = Member(b, "alice");
    return me && me->HP != 80;
  });
  ASSERT_TRUE(full);
  const auto* me = Member(*full, "alice");
  ASSERT_TRUE(me);
  ASSERT_LT(me->maxHP, 140) << "the case needs a hero below 140 health";
  EXPECT_EQ(me->HP, me->maxHP);
  Advance(20);
  EXPECT_EQ(alice.Drink(battle, std::to_string(other->id)).status, 403) << "nothing is left";
}

TEST_F(BattleItems, AnElixirBuffsTheHeroForItsRoundsAndTheReplayKeepsTheDrinks) {
  Player alice(realm, "alice");
  alice.Buy(kBearElixir);
  alice.Buy(kMinorHealing);
  Wound("alice", 20);
  const std::string battle = Form(R"({"first":["alice"],"monsters":[1],"seed":9})");
  ASSERT_TRUE(alice.NextBattle());
  const std::string draught = alice.IdOf(kMinorHealing), elixir = alice.IdOf(kBearElixir);
  ASSERT_FALSE(draught.empty() || elixir.empty());
  ASSERT_EQ(alice.Drink(battle, draught).status, 200);
  ASSERT_EQ(alice.Drink(battle, elixir).status, 200);
  const auto buffed =
      alice.NextBattle([](const Battle& b) { return BuffOf(b, "alice", kBearElixir) != nullptr; });
  ASSERT_TRUE(buffed);
  const auto* buff = BuffOf(*buffed, "alice", kBearElixir);
  ASSERT_TRUE(buff);
  EXPECT_EQ(buff->type, velmora::SkillsType::BUFF);
  EXPECT_EQ(buff->kind, velmora::SkillsKind::UP_STAT);
  EXPECT_EQ(buff->stat, velmora::SkillStats::ATTACK);
  EXPECT_EQ(buff->duration, 3);
  EXPECT_EQ(buff->power, 6);

  // The round times out (the realm fights for the hero); the replay of the stored battle gives
  // the same health as the push, so the drinks are part of its history.
  Advance(31);
  const auto round1 = alice.NextBattle([](const Battle& b) { return b.round == 1; });
  ASSERT_TRUE(round1);
  const auto replay =
      velmora::DecodeList<Battle>(realm.GetAdmin("/realm-admin/battle/replay?id=" + battle).body);
  ASSERT_TRUE(replay);
  ASSERT_EQ(replay->size(), 1u);
  ASSERT_TRUE((*replay)[0]);
  EXPECT_EQ(HpOf(*(*replay)[0], "alice"), HpOf(*round1, "alice"));
  const auto* kept = BuffOf(*round1, "alice", kBearElixir);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->duration, 2) << "one of its three rounds was fought";
}

TEST_F(BattleItems, HostileDrinksAreRefusedWithAReasonAndChangeNothing) {
  Player alice(realm, "alice");
  Player bob(realm, "bob");
  alice.Buy(kMinorHealing);
  alice.Buy(kRenewal);
  bob.Buy(kMinorHealing);
  const std::string tooStrong = alice.IdOf(kRenewal);
  const std::string mine = alice.IdOf(kMinorHealing);
  const std::string bobs = bob.IdOf(kMinorHealing);
  ASSERT_FALSE(tooStrong.empty() || mine.empty() || bobs.empty());
  std::string sword;
  for (const auto& it : alice.Bag())
    if (it && it->itemType != velmora::ItemType::CONSUMABLE) sword = std::to_string(it->id);
  ASSERT_FALSE(sword.empty());

  // Not in a battle yet.
  EXPECT_EQ(alice.Drink("no-such-battle", mine).status, 409);
  Wound("alice", 20);
  const std::string battle = Form(R"({"first":["alice"],"monsters":[1],"seed":3})");
  ASSERT_TRUE(alice.NextBattle());
  // Putting the potion on is refused too.
  auto worn = alice.Owned(kMinorHealing);
  ASSERT_TRUE(worn);
  worn->equipped = true;
  worn->inventorycell = -1;
  EXPECT_EQ(realm.Post(alice.As("/invent/updatePosition"), velmora::Encode(*worn)).status, 409);

  const struct {
    const char* what;
    std::string battleId, item;
    int status;
  } cases[] = {
      {"someone else's potion", battle, bobs, 403},
      {"an item that is no potion", battle, sword, 409},
      {"a potion above the hero's level", battle, tooStrong, 409},
      {"an unknown item", battle, "99999999", 403},
      {"item id zero", battle, "0", 400},
      {"a negative item id", battle, "-4", 400},
      {"an item id that is no number", battle, "potion", 400},
      {"an empty battle id", "", mine, 400},
      {"another battle", "b-elsewhere", mine, 409},
  };
  const std::string bag = alice.Snapshot();
  for (const auto& c : cases) {
    const Reply r = alice.Drink(c.battleId, c.item);
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.body;
    EXPECT_NE(r.body.find("\"message\""), std::string::npos) << c.what << " says why: " << r.body;
  }
  EXPECT_EQ(alice.Snapshot(), bag);
  EXPECT_EQ(bob.CountOf(kMinorHealing), 1) << "bob's potion stays his";
  // Without a session token nothing is drunk.
  EXPECT_EQ(
      realm
          .Post("/battle/useItem?token=x&accountId=alice&battleId=" + battle + "&itemId=" + mine,
                "")
          .status,
      401);
  EXPECT_EQ(alice.Snapshot(), bag);
}

TEST_F(BattleItems, AFallenHeroDrinksNothing) {
  Player alice(realm, "alice");
  Player bob(realm, "bob");
  alice.Buy(kMinorHealing);
  Wound("alice", 1);
  const std::string battle = Form(R"({"first":["alice","bob"],"monsters":[6,6,6],"seed":11})");
  ASSERT_TRUE(alice.NextBattle());
  // Rounds time out until alice has fallen while bob still stands.
  Ptr<Battle> now;
  for (int round = 1; round <= 6; ++round) {
    Advance(31);
    now = alice.NextBattle([round](const Battle& b) { return b.round == round; });
    ASSERT_TRUE(now);
    if (HpOf(*now, "alice") == 0) break;
    Advance(16);
  }
  ASSERT_TRUE(now);
  ASSERT_EQ(HpOf(*now, "alice"), 0);
  ASSERT_FALSE(now->isFinished) << "bob fights on";
  const std::string bag = alice.Snapshot();
  const std::string potion = alice.IdOf(kMinorHealing);
  ASSERT_FALSE(potion.empty());
  const Reply r = alice.Drink(battle, potion);
  EXPECT_EQ(r.status, 409) << r.body;
  EXPECT_NE(r.body.find("fallen"), std::string::npos) << r.body;
  EXPECT_EQ(alice.Snapshot(), bag);
}

}  // namespace
