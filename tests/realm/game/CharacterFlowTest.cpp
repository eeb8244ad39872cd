// The character sheet's operations through the real socket and routes of an in-process realm:
// points spent and reset, restoring for crystals, branches and learning, portraits and skins,
// and hostile input that must change nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "protocol/Json.h"
#include "realm/game/GameModule.h"
#include "realm/game/GameRoutes.h"
#include "realm/server/Statement.h"
#include "realm/testkit/RealmHarness.h"

using realm::game::test::RealmHarness;
using realm::game::test::WsClient;

namespace {

using velmora::Ptr;
using velmora::VelmoraCharacter;
using velmora::VelmoraMessage;

// One signed-in account with its own token and socket. The constructor signs in over the realm,
// sends AUTH and waits for the answer, so a test starts with a hero in `last`. Commands go out
// through `ws` without waiting. A test then calls Pushed for a change it expects, or Settle when
// it expects none.
struct Hero {
  Hero(RealmHarness& realm, const std::string& account)
      : realm(realm), id(account), token(realm.SignIn(account)), ws(realm.port()) {
    ws.Send(R"({"command":"AUTH","code":"SUCCESS","stat":"STRENGTH","id":")" + id +
            R"(","token":")" + token + "\"}");
    const auto auth =
        Next([](const VelmoraMessage& m) { return m.command == velmora::Command::AUTH; });
    // EXPECT is used because gtest's fatal assertions cannot stand in a constructor. If the
    // sign-in fails, `last` stays null and the test body goes on.
    EXPECT_TRUE(auth && auth->character);
    if (auth && auth->character) last = auth->character;
  }

  // Reads messages in arrival order and returns the first one accepted. Those passed over are gone
  // for good, so tests must wait for things in the order the server sends them. Text that does not
  // decode is skipped but counts towards the 400 reads. Null means the socket gave nothing more or
  // the limit ran out.
  Ptr<VelmoraMessage> Next(const std::function<bool(const VelmoraMessage&)>& accept) {
    for (int i = 0; i < 400; ++i) {
      const auto text = ws.Read();
      if (!text) return nullptr;
      const auto m = velmora::Decode<VelmoraMessage>(*text);
      if (m && accept(*m)) return m;
    }
    return nullptr;
  }
  // The next pushed hero; also kept in `last`.
  Ptr<VelmoraCharacter> Pushed() {
    // The code must be SUCCESS as well: the answer to a portrait change is also an UPDATE, but
    // carries UPDATE_AVATAR and is passed over here.
    const auto m = Next([](const VelmoraMessage& m) {
      return m.command == velmora::Command::UPDATE && m.code == velmora::Code::SUCCESS &&
             m.character;
    });
    // On a failed wait `last` keeps the previous hero, while the caller gets null.
    if (m) last = m->character;
    return m ? m->character : nullptr;
  }
  void Stat(const char* stat) {
    ws.Send(std::string(R"({"command":"UPDATE","code":"UPDATE_STATS","stat":")") + stat + "\"}");
  }
  // Sets columns of the stored hero directly (a test's shortcut to a level or a purse).
  void Set(const std::string& assignments) {
    // The captures are references, so this relies on OnLoop returning after the lambda has run.
    // The assignments are pasted in as SQL text and the account alone is bound. Nothing is pushed
    // from here, so `last` does not show the new values until a later Pushed.
    realm.OnLoop([&](realm::game::GameModule& m) {
      realm::Statement q(m.game().realm.db,
                         "UPDATE game_heroes SET " + assignments + " WHERE account_id = ?");
      q.Bind(1, id).Run();
    });
  }
  // Callers append further parameters with "&", so the Auth part has to open the query string.
  std::string As(const std::string& path) const { return path + RealmHarness::Auth(token, id); }
  // Waits until the socket has answered everything sent before (a PING round trip).
  void Settle() {
    // Pushes read on the way to the PING answer are dropped and do not reach `last`.
    ws.Send(R"({"command":"PING","code":"SUCCESS","stat":"STRENGTH"})");
    Next([](const VelmoraMessage& m) { return m.command == velmora::Command::PING; });
  }

  // Held by reference, so a test must declare the harness before the hero and thereby destroy it
  // after.
  RealmHarness& realm;
  // Declared before `ws` on purpose: members are initialised in this order, so the account is
  // signed in before the socket opens.
  std::string id, token;
  WsClient ws;
  // A snapshot from AUTH or the latest successful Pushed, not a live view of the stored hero.
  Ptr<VelmoraCharacter> last;
};

TEST(CharacterFlow, PointsAreSpentOnlyWhileThereAreAnyAndAResetGivesThemBack) {
  RealmHarness realm;
  Hero alice(realm, "alice");
  ASSERT_TRUE(alice.last);
  // The starting values are read from the hero instead of being written out, so the checks below
  // are differences and survive a change of the starting sheet.
  const int points = alice.last->Points;
  ASSERT_GT(points, 0);
  const int strength = alice.last->Strength.value_or(0);
  const double attack = alice.last->Attack.value_or(0);
  const int maxHP = alice.last->maxHP;

  alice.Stat("STRENGTH");
  auto hero = alice.Pushed();
  ASSERT_TRUE(hero);
  EXPECT_EQ(hero->Strength, strength + 1);
  EXPECT_EQ(hero->Points, points - 1);
  EXPECT_GT(hero->Attack.value_or(0), attack) << "derived values follow the stat";
  // This spends the second point, which is why the loop below counts from 2. With 5 points at the
  // start it runs for 2, 3 and 4, and none are left.
  alice.Stat("VITALYTY");
  hero = alice.Pushed();
  ASSERT_TRUE(hero);
  EXPECT_GT(hero->maxHP, maxHP);

  // Spend the rest, then one more: nothing is pushed and nothing changes.
  for (int i = 2; i < points; ++i) ASSERT_TRUE((alice.Stat("AGILITY"), alice.Pushed()));
  EXPECT_EQ(alice.last->Points, 0);
  alice.Stat("AGILITY");
  alice.Settle();
  EXPECT_EQ(alice.last->Points, 0);

  // The reset costs 10 crystals a level; the start purse holds 10.
  ASSERT_EQ(realm.Get(alice.As("/invent/isInventoryFullResetStat")).body, "false");
  alice.Stat("RESET");
  hero = alice.Pushed();
  ASSERT_TRUE(hero);
  EXPECT_EQ(hero->Points, points);
  EXPECT_EQ(hero->Strength, strength);
  EXPECT_EQ(hero->crystals, alice.last->crystals);
  EXPECT_EQ(hero->crystals, 0);
  // A second reset finds nothing spent and no crystals: dropped.
  alice.Stat("RESET");
  alice.Settle();
  EXPECT_EQ(alice.last->Points, points);
}

TEST(CharacterFlow, AResetIsRefusedWhenTheBagCannotTakeWhatComesOff) {
  RealmHarness realm;
  Hero alice(realm, "alice");
  // Strength spent and a worn item that needs it, in a bag with no free cell.
  alice.Set("strength = 30, crystals = 500, lvl = 10, inventory_size = 4");
  realm.OnLoop([&](realm::game::GameModule& m) {
    // Takes the first template that asks for more than 5 in requirement 0 and fits level 10. The
    // reset brings strength back to 5, so such an item cannot stay on. Zero means that none was
    // found.
    std::int64_t needy = 0;
    for (const auto& [id, t] : m.content().items)
      if (t.requirement[0] > 5 && t.lvl <= 10 && needy == 0) needy = id;
    ASSERT_NE(needy, 0);
    // The row is written as already worn, with cell -1 instead of a place in the bag, so no equip
    // request is involved.
    realm::Statement q(m.game().realm.db,
                       "INSERT INTO game_items(account_id, template_id, cell, equipped, count) "
                       "VALUES('alice', ?, -1, 1, 1)");
    q.Bind(1, needy).Run();
  });
  EXPECT_EQ(realm.Get(alice.As("/invent/isInventoryFullResetStat")).body, "true");
  alice.Stat("RESET");
  // The refused reset must be handled before the bag grows. Without this wait it could run after
  // the next update, find room and succeed.
  alice.Settle();
  alice.Set("inventory_size = 24");
  EXPECT_EQ(realm.Get(alice.As("/invent/isInventoryFullResetStat")).body, "false");
  alice.Stat("RESET");
  const auto hero = alice.Pushed();
  ASSERT_TRUE(hero);
  // At level 10 the reset costs 100, so one charge takes 500 to 400. Had the refused one been
  // charged too, 300 would be left.
  EXPECT_EQ(hero->crystals, 400) << "the first, refused reset took nothing";
  EXPECT_EQ(hero->Strength, 5);
}

TEST(CharacterFlow, RestoringHealthCostsWhatWasQuoted) {
  RealmHarness realm;
  Hero alice(realm, "alice");
  alice.Set("hp = 0, crystals = 5");
  const auto quote = realm.Get(alice.As("/character/getRenewCost"));
  ASSERT_EQ(quote.status, 200);
  // The price is taken from the quote, and the purse is then set to one crystal less and to the
  // exact sum, to test both sides of the limit.
  const int cost = std::stoi(quote.body);
  EXPECT_GT(cost, 0);
  EXPECT_EQ(realm.Post(alice.As("/character/renew"), "bob").status, 400) << "someone else's body";
  alice.Set("crystals = " + std::to_string(cost - 1));
  EXPECT_EQ(realm.Post(alice.As("/character/renew"), "alice").status, 409);
  alice.Set("crystals = " + std::to_string(cost));
  const auto renewed = realm.Post(alice.As("/character/renew"), "alice");
  EXPECT_EQ(renewed.status, 200);
  EXPECT_EQ(renewed.body, "true");
  const auto hero = alice.Pushed();
  ASSERT_TRUE(hero);
  EXPECT_EQ(hero->HP, hero->maxHP);
  EXPECT_EQ(hero->crystals, 0);
  EXPECT_EQ(realm.Get(alice.As("/character/getRenewCost")).body, "0");
}

TEST(CharacterFlow, BranchesSkillsAndUpgrades) {
  RealmHarness realm;
  Hero alice(realm, "alice");
  // No crystals, so the first branch choice can succeed only if it is free. Level 3 is enough for
  // skill 601 but below the level 8 that 607 needs.
  alice.Set("crystals = 0, gold = 1000, lvl = 3");
  const std::string choose = alice.As("/skills/setSkillsBranch") + "&branchId=";
  EXPECT_EQ(realm.Post(choose + "6", "alice").status, 200) << "the first choice is free";
  ASSERT_TRUE(alice.Pushed());
  EXPECT_EQ(alice.last->skillsBranch, 6);

  const auto branch = velmora::Decode<velmora::SkillsBranchResponse>(
      realm.Get(alice.As("/skills/getSkills") + "&branchId=6").body);
  ASSERT_TRUE(branch && branch->SkillList && branch->CharacterSkills);
  EXPECT_GE(branch->SkillList->size(), 6u);
  EXPECT_TRUE(branch->CharacterSkills->empty());

  const std::string learn = alice.As("/skills/learnSkill");
  const auto first = realm.Post(learn + "&skillId=601&firstLearn=true", "alice");
  ASSERT_EQ(first.status, 200);
  const auto learned = velmora::Decode<velmora::Skill>(first.body);
  ASSERT_TRUE(learned);
  EXPECT_EQ(learned->level, 1);
  // The push for learning has to be read here, or the Pushed after the upgrade would return this
  // older hero with 950 gold.
  ASSERT_TRUE(alice.Pushed());
  EXPECT_EQ(alice.last->goldCount, 950) << "Firebolt is learned for 50 gold";
  EXPECT_EQ(learned->learnCost, 100) << "the answer quotes the next upgrade: twice the price";
  const auto up = realm.Post(learn + "&skillId=601&firstLearn=false", "alice");
  ASSERT_EQ(up.status, 200);
  const auto upgraded = velmora::Decode<velmora::Skill>(up.body);
  ASSERT_TRUE(upgraded && learned);
  EXPECT_EQ(upgraded->level, 2);
  EXPECT_GT(upgraded->power.value_or(0), learned->power.value_or(0));
  ASSERT_TRUE(alice.Pushed());
  // The upgrade takes the 100 quoted by the previous answer: 950 - 100 = 850.
  EXPECT_EQ(alice.last->goldCount, 850);
  ASSERT_TRUE(alice.last->CharactersSkill);
  ASSERT_EQ(alice.last->CharactersSkill->size(), 1u);
  EXPECT_EQ((*alice.last->CharactersSkill)[0]->level, 2);

  // Hostile or refused: none of these changes the hero.
  const int gold = alice.last->goldCount;
  // The rows depend on the state reached above: branch 6, level 3, no crystals, 601 learned and
  // 602 not. A well-formed request that the hero's state forbids gives 409, an unknown skill 404,
  // and a malformed value, missing parameter or foreign body 400.
  const struct {
    std::string target, body;
    int status;
  } refused[] = {
      {learn + "&skillId=601&firstLearn=true", "alice", 409},   // learned already
      {learn + "&skillId=602&firstLearn=false", "alice", 409},  // not learned yet
      {learn + "&skillId=201&firstLearn=true", "alice", 409},   // another branch
      {learn + "&skillId=607&firstLearn=true", "alice", 409},   // level 8
      {learn + "&skillId=99999&firstLearn=true", "alice", 404},
      {learn + "&skillId=602&firstLearn=true", "bob", 400},  // foreign body
      {learn + "&skillId=x&firstLearn=true", "alice", 400},
      {learn + "&skillId=602", "alice", 400},
      {choose + "7", "alice", 409},  // 250 crystals, has 0
      {choose + "0", "alice", 400},
      {choose + "9", "alice", 400},
      {choose + "7", "bob", 400},
  };
  for (const auto& r : refused)
    EXPECT_EQ(realm.Post(r.target, r.body).status, r.status) << r.target << " " << r.body;
  alice.Settle();
  EXPECT_EQ(alice.last->goldCount, gold);
  EXPECT_EQ(alice.last->skillsBranch, 6);

  // A change for 250 crystals; the new branch starts unlearned, the old one is kept.
  alice.Set("crystals = 260");
  ASSERT_EQ(realm.Post(choose + "7", "alice").status, 200);
  const auto necro = alice.Pushed();
  ASSERT_TRUE(necro && necro->CharactersSkill);
  // 260 - 250 = 10, which shows that the second choice was paid for, unlike the first.
  EXPECT_EQ(necro->crystals, 10);
  EXPECT_TRUE(necro->CharactersSkill->empty());
}

TEST(CharacterFlow, PortraitsOpenByLevelAndSkinsAreBoughtThenWorn) {
  RealmHarness realm;
  Hero alice(realm, "alice");
  alice.Set("lvl = 3, gold = 500, crystals = 0, strength = 8");
  const auto portrait = [&](int n) {
    alice.ws.Send(R"({"command":"UPDATE","code":"UPDATE_AVATAR","stat":"STRENGTH",)"
                  R"("character":{"avatarId":)" +
                  std::to_string(n) + "}}");
  };
  portrait(4);  // opens at level 4
  portrait(0);
  portrait(13);
  portrait(3);
  // The three refused portraits were sent first. Had 4, 0 or 13 been taken, its answer would
  // arrive before the one for 3 and be returned here with the wrong id.
  const auto look = alice.Next([](const VelmoraMessage& m) {
    return m.command == velmora::Command::UPDATE && m.code == velmora::Code::UPDATE_AVATAR;
  });
  ASSERT_TRUE(look && look->character);
  EXPECT_EQ(look->character->avatarId, 3) << "only the open portrait was taken";
  // The hero push follows the portrait answer. Waiting for them the other way round would discard
  // the answer.
  ASSERT_TRUE(alice.Pushed());
  EXPECT_EQ(alice.last->avatarId, 3);

  const auto all =
      velmora::DecodeList<velmora::Avatar>(realm.Get(alice.As("/avatar/getAllAvatars")).body);
  ASSERT_TRUE(all);
  EXPECT_GE(all->size(), 12u);
  const auto owned = velmora::DecodeAs<velmora::List<std::int32_t>>(
      realm.Get(alice.As("/avatar/getAvailableAvatars")).body);
  ASSERT_TRUE(owned);
  EXPECT_EQ(std::count(owned->begin(), owned->end(), 2), 0) << "Hedge Knight is for sale";

  // Both avatar routes are posted an empty body, so the account comes from the query alone, unlike
  // renewing and learning, where the body names it.
  const std::string buy = alice.As("/avatar/buyAvatar") + "&avatarid=";
  const std::string wear = alice.As("/avatar/updateAvatar") + "&avatarid=";
  EXPECT_EQ(realm.Post(wear + "2", "").status, 403) << "not bought";
  EXPECT_EQ(realm.Post(buy + "6", "").status, 409) << "20 crystals, has none";
  EXPECT_EQ(realm.Post(buy + "77", "").status, 404);
  EXPECT_EQ(realm.Post(buy + "1", "").status, 409) << "free looks are not sold";
  ASSERT_EQ(realm.Post(buy + "2", "").status, 200);
  ASSERT_TRUE(alice.Pushed());
  // The look costs 300 gold: 500 - 300 = 200.
  EXPECT_EQ(alice.last->goldCount, 200);
  EXPECT_EQ(realm.Post(buy + "2", "").status, 409) << "bought once";
  EXPECT_EQ(realm.Post(wear + "2", "").status, 409) << "a knight's look, the hero has no branch";
  // The look is owned by now, so the branch is the one thing changed between the refusal above and
  // the success below.
  alice.Set("skills_branch = 1");
  ASSERT_EQ(realm.Post(wear + "2", "").status, 200);
  const auto knight = alice.Pushed();
  ASSERT_TRUE(knight);
  EXPECT_EQ(knight->avatarId, 2);
  ASSERT_EQ(realm.Post(wear + "1", "").status, 200) << "the free look is always there";
}

TEST(CharacterFlow, AHeroLevelsUpInBattlesAndSpendsTheLevelsPoints) {
  RealmHarness realm;
  Hero alice(realm, "alice");
  // Copies the hero on the loop's thread, straight from the game. `last` would not do, since this
  // test never calls Pushed. An unknown account gives a default character.
  const auto state = [&] {
    velmora::VelmoraCharacter c;
    realm.OnLoop([&](realm::game::GameModule& m) {
      if (auto h = m.game().Hero("alice")) c = *h;
    });
    return c;
  };
  // Rats until level 2: the clock runs every round out (the hero strikes at random) and the
  // playback after it; the hero starts each fight whole.
  for (int battle = 0; battle < 30 && state().lvl < 2; ++battle) {
    alice.Set("hp = 10000, mp = 10000");
    ASSERT_EQ(
        realm
            .Post("/realm-admin/battle/form",
                  R"({"first":["alice"],"monsters":[1],"seed":)" + std::to_string(battle + 1) + "}",
                  RealmHarness::kAdminKey)
            .status,
        200);
    // Both loops are bounded, so a fight that does not end fails the check below instead of
    // hanging the test. The seed is the battle number plus one, which makes the fights differ yet
    // repeat from run to run.
    for (int round = 0; round < 60 && state().onBattle; ++round) {
      realm.Post("/realm-admin/clock", R"({"advance":31})", RealmHarness::kAdminKey);
      realm.Post("/realm-admin/clock", R"({"advance":16})", RealmHarness::kAdminKey);
    }
    ASSERT_FALSE(state().onBattle) << "battle " << battle << " never ended";
  }
  const auto levelled = state();
  // Tells the two ways out of the loop apart: level 2 reached, or 30 battles fought without it.
  ASSERT_EQ(levelled.lvl, 2);
  EXPECT_EQ(levelled.Points, 5 + 3) << "the start's points and level 2's";
  alice.Stat("WISDOM");
  alice.Settle();  // the socket has handled the message once the PING is answered
  const auto spent = state();
  EXPECT_EQ(spent.Wisdom, 6);
  // One of the 8 points went into wisdom.
  EXPECT_EQ(spent.Points, 7);
  EXPECT_GT(spent.maxMP, levelled.maxMP) << "wisdom raises the mana";
}

}  // namespace
