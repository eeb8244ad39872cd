// Battles through the real socket and operations of an in-process realm: a bot battle from the
// registration to its end, a 2x2 where one client leaves and the round timer acts for it, the
// reconnection push, hostile round choices, and the stored battle replayed round by round.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "SocketPlayer.h"
#include "protocol/Json.h"
#include "realm/game/GameModule.h"
#include "realm/testkit/RealmHarness.h"

using realm::game::test::RealmHarness;
using realm::game::test::Reply;
using realm::game::test::WsClient;

namespace {

using velmora::Battle;
using velmora::Ptr;
using velmora::VelmoraMessage;

// The code is pasted in as given, so tests can also send codes that name no battle.
std::string Registration(const char* code) {
  return std::string(R"({"command":"BATTLE_REGISTRATION","code":")") + code +
         R"(","stat":"STRENGTH"})";
}

// A signed-in player: its session token and socket.
struct Player : realm::game::test::SocketPlayer {
  // Signing in happens in the base constructor. The check is an EXPECT because gtest's ASSERT
  // macros return from the function, which a constructor does not allow.
  Player(RealmHarness& realm, const std::string& account) : SocketPlayer(realm, account, 40) {
    EXPECT_TRUE(authAnswer && authAnswer->code == velmora::Code::SUCCESS);
  }

  // Takes a successful BATTLE message that carries a record and, when accept is given, passes it.
  // The answer is null when Next yields nothing, so callers assert on it before use.
  Ptr<Battle> NextBattle(const std::function<bool(const Battle&)>& accept = nullptr) {
    const auto m = Next([&](const VelmoraMessage& m) {
      return m.command == velmora::Command::BATTLE && m.code == velmora::Code::SUCCESS &&
             m.battle && (!accept || accept(*m.battle));
    });
    return m ? m->battle : nullptr;
  }
  // The same for UPDATE messages that carry a character. They come both in and out of battle, so a
  // caller who needs one kind must check onBattle.
  Ptr<velmora::VelmoraCharacter> NextHero() {
    const auto m = Next([](const VelmoraMessage& m) {
      return m.command == velmora::Command::UPDATE && m.code == velmora::Code::SUCCESS &&
             m.character;
    });
    return m ? m->character : nullptr;
  }
};

// A round choice as the battle screen sends it.
std::string ChoiceBody(const std::string& battleId, const std::string& me,
                       const std::string& target, const std::string& block, const std::string& hits,
                       const std::string& skills) {
  // block, hits and skills land unescaped between square brackets, so each must be ready JSON list
  // items, such as a quoted HEAD or {"id":601}, and an empty string gives an empty list. This lets
  // a test send too many items or unknown ones. The player's id is the key in all four maps.
  return R"({"id":")" + battleId + R"(","roundDefense":{")" + me + R"(":[)" + block +
         R"(]},"roundInstant":{")" + me + R"(":{"hitEnemy":{")" + target + R"(":[)" + hits +
         R"(]}}},"roundUseSkills":{")" + me + R"(":[)" + skills +
         R"(]},"roundInfo":{"firstTeamReady":{")" + me +
         R"(":{"ready":true,"animationFinished":true}}}})";
}

// Searches both teams, skipping a team that is absent and an entry that is null. The pointer leads
// into the battle's record, so it must not be used after that record is gone.
const velmora::VelmoraCharacter* Member(const Battle& b, const std::string& id) {
  for (const auto* team : {&b.firstTeam, &b.secondTeam})
    if (*team)
      if (const auto* f = (*team)->Find(id); f && *f) return f->get();
  return nullptr;
}

// Null when the character has no skill list or has not learned this skill.
const velmora::Skill* SkillOf(const velmora::VelmoraCharacter& c, std::int64_t id) {
  if (!c.CharactersSkill) return nullptr;
  for (const auto& s : *c.CharactersSkill)
    if (s && s->id == id) return s.get();
  return nullptr;
}

// Gives the id this fighter is aimed at, or an empty string when neither team's focus map names
// the fighter.
std::string FocusOf(const Battle& b, const std::string& id) {
  for (const auto* focus : {&b.firstTeamfocus, &b.secondTeamfocus})
    if (*focus)
      if (const auto* f = (*focus)->Find(id); f && *f) return **f;
  return "";
}

// Null when the record has no round info or neither team lists the player, so tests assert on it
// before reading its flags.
const velmora::ReadinessOfPlayers* ReadinessOf(const Battle& b, const std::string& id) {
  if (!b.roundInfo) return nullptr;
  for (const auto* team : {&b.roundInfo->firstTeamReady, &b.roundInfo->secondTeamReady})
    if (*team)
      if (const auto* r = (*team)->Find(id); r && *r) return r->get();
  return nullptr;
}

// A pushed record as a replay gives it back: without the timer, the readiness and the spoils
// (rolled when the battle ends, not part of its rounds).
std::string Normalized(Battle b) {
  // The battle is taken by value, so clearing fields here leaves the caller's record whole. Nulls
  // are left out of the JSON, so the cleared fields vanish from both sides of a comparison.
  b.timer.reset();
  b.roundInfo.reset();
  b.goldDrop.reset();
  b.itemDrop.reset();
  b.consumablesDrop.reset();
  return velmora::Encode(b, {.ignoreNulls = true});
}

TEST(BattleFlow, ABotBattleFromRegistrationToTheEndReplaysToTheSameRounds) {
  RealmHarness realm;
  Player alice(realm, "alice");
  Player bob(realm, "bob");
  ASSERT_EQ(realm.Post(alice.As("/skills/setSkillsBranch") + "&branchId=6", "alice").status, 200);
  // Choosing the branch pushes a hero as well. It is taken here so that the next one read is the
  // hero who has learned the skill.
  ASSERT_TRUE(alice.NextHero());
  ASSERT_EQ(
      realm.Post(alice.As("/skills/learnSkill") + "&skillId=601&firstLearn=true", "alice").status,
      200);
  const auto withSkills = alice.NextHero();
  ASSERT_TRUE(withSkills);
  ASSERT_TRUE(SkillOf(*withSkills, 601)) << "a fire mage learns Firebolt at level 1";
  // The starting value for the check at the end that the battle brought exactly 12 experience.
  const int startExp = withSkills->Exp;

  alice.ws->Send(Registration("ONE_TO_ONE_BOT"));
  const auto start = alice.NextBattle();
  ASSERT_TRUE(start && start->id);
  const std::string id = *start->id;
  EXPECT_EQ(start->battleType, velmora::BattleType::NPC);
  EXPECT_EQ(start->round, 0);
  EXPECT_FALSE(start->isFinished);
  EXPECT_EQ(start->timer, "0:30");
  // The first monster's id, also used as the target of alice's choices in every round below.
  const std::string rat = FocusOf(*start, "alice");
  EXPECT_EQ(rat, "npc-1-1") << "a level-1 hero meets the Marsh Rat";
  ASSERT_TRUE(Member(*start, rat));
  EXPECT_EQ(FocusOf(*start, rat), "alice");
  ASSERT_TRUE(ReadinessOf(*start, "alice"));
  EXPECT_FALSE(ReadinessOf(*start, "alice")->isReady);
  const auto inBattle = alice.NextHero();
  ASSERT_TRUE(inBattle);
  EXPECT_TRUE(inBattle->onBattle);
  EXPECT_EQ(inBattle->battleId, id);

  // Registering again (a client after a reconnection) gives the same battle, not a second one.
  alice.ws->Send(Registration("ONE_TO_ONE_BOT"));
  const auto again = alice.NextBattle();
  ASSERT_TRUE(again);
  EXPECT_EQ(again->id, id);

  // Hostile choices are refused and change nothing.
  const std::string ready = "/battle/ready";
  // The answer text is compared only where the status is 200: an unknown battle is answered with
  // "false", not with an error. 400 covers broken JSON, a missing id, an unknown body part, two
  // blocks, two hits, a strike at oneself and a skill used twice. 403 covers choosing for another
  // fighter and using a skill alice has not learned.
  const struct {
    std::string body;
    int status;
    std::string answer;  // for 200
  } hostile[] = {
      {"{", 400, ""},
      {R"({"roundDefense":{}})", 400, ""},
      {ChoiceBody("b-none", "alice", rat, R"("HEAD")", R"("CHEST")", ""), 200, "false"},
      {ChoiceBody(id, "alice", rat, R"("ARM")", R"("CHEST")", ""), 400, ""},
      {ChoiceBody(id, "alice", rat, R"("HEAD","NECK")", R"("CHEST")", ""), 400, ""},
      {ChoiceBody(id, "alice", rat, R"("HEAD")", R"("CHEST","LEGS")", ""), 400, ""},
      {ChoiceBody(id, rat, "alice", R"("HEAD")", R"("CHEST")", ""), 403, ""},
      {ChoiceBody(id, "alice", "alice", R"("HEAD")", R"("CHEST")", ""), 400, ""},
      {ChoiceBody(id, "alice", rat, R"("HEAD")", R"("CHEST")", R"({"id":801})"), 403, ""},
      {ChoiceBody(id, "alice", rat, R"("HEAD")", R"("CHEST")",
                  R"({"id":601},{"id":604},{"id":601})"),
       400, ""},
      {ChoiceBody(id, "alice", rat, R"("HEAD")", R"("CHEST")", R"({"id":601},{"id":601})"), 400,
       ""},
  };
  for (const auto& h : hostile) {
    const Reply r = realm.Post(alice.As(ready), h.body);
    EXPECT_EQ(r.status, h.status) << h.body << " -> " << r.body;
    if (h.status == 200) {
      EXPECT_EQ(r.body, h.answer);
    }
  }
  EXPECT_EQ(
      realm.Post(bob.As(ready), ChoiceBody(id, "bob", rat, R"("HEAD")", R"("CHEST")", "")).body,
      "false")
      << "a player outside the battle chooses nothing in it";
  // Bob's valid token together with alice's account name: the token must belong to the account it
  // is used for.
  EXPECT_EQ(realm
                .Post("/battle/ready" + RealmHarness::Auth(bob.token, "alice"),
                      ChoiceBody(id, "alice", rat, R"("HEAD")", R"("CHEST")", ""))
                .status,
            401);
  EXPECT_EQ(realm.Post(alice.As("/battle/animationReady") + "&battleId=b-none", "").body, "false");

  // The normalized JSON of each resolved round, in order, for the comparison with the replay at
  // the end.
  std::vector<std::string> resolved;
  Ptr<Battle> last = start;
  bool refusedOnCooldown = false;
  // The limit of 40 rounds makes a battle that does not end fail the test instead of running on.
  for (int round = 1; round <= 40 && !last->isFinished; ++round) {
    const auto* me = Member(*last, "alice");
    ASSERT_TRUE(me);
    const auto* bolt = SkillOf(*me, 601);
    ASSERT_TRUE(bolt);
    // Tried once, in the first round that finds Firebolt resting. The refusal must not use up the
    // round, since a valid choice follows for the same one.
    if (bolt->cooldown > 0 && !refusedOnCooldown) {
      const Reply r = realm.Post(alice.As(ready), ChoiceBody(id, "alice", rat, R"("HEAD")",
                                                             R"("CHEST")", R"({"id":601})"));
      EXPECT_EQ(r.status, 409) << r.body;
      refusedOnCooldown = true;
    }
    // The skill is sent only when it has rested and the mana suffices; otherwise the list is empty
    // and the round is a plain strike.
    const bool cast = bolt->cooldown == 0 && me->MP >= bolt->manaCost;
    // Odd rounds guard the legs and even ones the neck. A guard left over from the round before
    // would show, and so would one from the refused choices, which guard the head.
    const std::string block = round % 2 ? R"("LEGS")" : R"("NECK")";
    const Reply r = realm.Post(alice.As(ready), ChoiceBody(id, "alice", rat, block, R"("CHEST")",
                                                           cast ? R"({"id":601})" : ""));
    ASSERT_EQ(r.status, 200) << r.body;
    ASSERT_EQ(r.body, "true");
    // Waits for the record with the new round number, since a record can also be pushed without a
    // round being resolved.
    last = alice.NextBattle([round](const Battle& b) { return b.round == round; });
    ASSERT_TRUE(last);
    resolved.push_back(Normalized(*last));
    // What the round was resolved with: the valid choice, none of the refused ones.
    ASSERT_TRUE(last->roundDefense && last->roundDefense->Find("alice"));
    const auto& guarded = *last->roundDefense->Find("alice");
    ASSERT_TRUE(guarded);
    ASSERT_EQ(guarded->size(), 1u);
    EXPECT_EQ((*guarded)[0], round % 2 ? velmora::PartOfBody::LEGS : velmora::PartOfBody::NECK);
    ASSERT_TRUE(last->roundResults);
    const auto* mine = last->roundResults->Find("alice");
    ASSERT_TRUE(mine && *mine);
    if (cast) {
      ASSERT_TRUE((*mine)->skillsResults);
      const auto* onRat = (*mine)->skillsResults->Find(rat);
      ASSERT_TRUE(onRat && *onRat && !(*onRat)->empty());
      ASSERT_TRUE((**onRat)[0] && (**onRat)[0]->charactersSkill);
      EXPECT_EQ((**onRat)[0]->charactersSkill->id, 601);
      const auto* after = Member(*last, "alice");
      ASSERT_TRUE(after && SkillOf(*after, 601));
      // Cast in round 1, the skill therefore still rests when round 2 begins, which is where the
      // 409 above is expected.
      EXPECT_EQ(SkillOf(*after, 601)->cooldown, 1) << "Firebolt rests one round";
    }
    if (last->isFinished) break;
    ASSERT_TRUE(ReadinessOf(*last, "alice"));
    // Both flags start again with each result: the player has neither chosen for the next round
    // nor confirmed the playback.
    EXPECT_FALSE(ReadinessOf(*last, "alice")->isReady);
    EXPECT_FALSE(ReadinessOf(*last, "alice")->isAnimationFinished);
    const auto hero = alice.NextHero();
    ASSERT_TRUE(hero && Member(*last, "alice"));
    EXPECT_EQ(hero->HP, Member(*last, "alice")->HP) << "the pushed hero follows the battle";
    EXPECT_EQ(realm.Post(alice.As("/battle/animationReady") + "&battleId=" + id, "").body, "true");
    // This push has the same round number as the result before it. What differs is that the
    // playback is confirmed and the timer is back at 0:30.
    const auto open = alice.NextBattle([round](const Battle& b) { return b.round == round; });
    ASSERT_TRUE(open && ReadinessOf(*open, "alice"));
    EXPECT_TRUE(ReadinessOf(*open, "alice")->isAnimationFinished);
    EXPECT_EQ(open->timer, "0:30");
  }
  ASSERT_TRUE(last->isFinished) << "the rat falls within 40 rounds";
  EXPECT_TRUE(refusedOnCooldown);
  EXPECT_TRUE(last->canDelete);
  EXPECT_EQ(last->winnerTeam, 1);
  ASSERT_TRUE(Member(*last, rat) && Member(*last, "alice"));
  EXPECT_EQ(Member(*last, rat)->HP, 0);
  ASSERT_TRUE(last->roundInfo && last->roundInfo->playersBattleStatistics);
  const auto* stats = last->roundInfo->playersBattleStatistics->Find("alice");
  ASSERT_TRUE(stats && *stats);
  EXPECT_EQ((*stats)->getEXP, "12");
  // The statistics are texts. A missing value counts as 0, so it fails this comparison instead of
  // breaking the conversion.
  EXPECT_GE(std::stoi((*stats)->damageDeal.value_or("0")), 60);

  const auto after = alice.NextHero();
  ASSERT_TRUE(after);
  EXPECT_FALSE(after->onBattle);
  EXPECT_FALSE(after->battleId);
  EXPECT_EQ(after->Exp, startExp + 12);
  // A hero who ends a battle with 0 HP would leave it with 1; otherwise the battle's value carries
  // over.
  EXPECT_EQ(after->HP, std::max(1, Member(*last, "alice")->HP));

  // The stored battle replays to exactly the rounds that were pushed.
  const Reply replay = realm.Get("/realm-admin/battle/replay?id=" + id);
  // The first request has no admin key and is refused; the same address is then asked again with
  // the key.
  EXPECT_EQ(replay.status, 401);
  const auto rounds =
      velmora::DecodeList<Battle>(realm.GetAdmin("/realm-admin/battle/replay?id=" + id).body);
  ASSERT_TRUE(rounds);
  // The sizes must match before the loop indexes both lists. Index 0 is round 1, as the starting
  // record was not kept.
  ASSERT_EQ(rounds->size(), resolved.size());
  for (std::size_t i = 0; i < resolved.size(); ++i)
    EXPECT_EQ(Normalized(*(*rounds)[i]), resolved[i]) << "round " << i + 1;
}

TEST(BattleFlow, InATwoOnTwoTheTimerChoosesForAPlayerWhoLeftAndTheBattleWaitsForNoOne) {
  RealmHarness realm;
  Player alice(realm, "alice");
  // Held by pointer so that the test can destroy bob, socket included, in the middle of the
  // battle.
  auto bob = std::make_unique<Player>(realm, "bob");
  const Reply formed = realm.Post("/realm-admin/battle/form",
                                  R"({"first":["alice","bob"],"monsters":[2,2],"seed":42})",
                                  RealmHarness::kAdminKey);
  ASSERT_EQ(formed.status, 200) << formed.body;
  const auto a0 = alice.NextBattle();
  const auto b0 = bob->NextBattle();
  ASSERT_TRUE(a0 && b0 && a0->id);
  const std::string id = *a0->id;
  // Compared without timer and readiness, so only the battle itself has to be the same for both
  // players.
  EXPECT_EQ(Normalized(*a0), Normalized(*b0));
  EXPECT_EQ(a0->battleType, velmora::BattleType::NPC);
  // Read from alice's focus but used as the target for bob's choice as well.
  const std::string foe = FocusOf(*a0, "alice");
  EXPECT_EQ(foe, "npc-2-1");

  // Round 1: both choose; the round waits for the second and both see the same result.
  ASSERT_EQ(realm
                .Post(alice.As("/battle/ready"),
                      ChoiceBody(id, "alice", foe, R"("HEAD")", R"("CHEST")", ""))
                .body,
            "true");
  // Alice's choice alone causes a push to bob with the round still at 0, and only her flag is set.
  const auto waiting = bob->NextBattle();
  ASSERT_TRUE(waiting && ReadinessOf(*waiting, "alice") && ReadinessOf(*waiting, "bob"));
  EXPECT_EQ(waiting->round, 0);
  EXPECT_TRUE(ReadinessOf(*waiting, "alice")->isReady);
  EXPECT_FALSE(ReadinessOf(*waiting, "bob")->isReady);
  ASSERT_EQ(
      realm.Post(bob->As("/battle/ready"), ChoiceBody(id, "bob", foe, R"("BELT")", R"("HEAD")", ""))
          .body,
      "true");
  const auto a1 = alice.NextBattle([](const Battle& b) { return b.round == 1; });
  const auto b1 = bob->NextBattle([](const Battle& b) { return b.round == 1; });
  ASSERT_TRUE(a1 && b1);
  // Here the full records are compared, with the timer and readiness included.
  EXPECT_EQ(velmora::Encode(*a1), velmora::Encode(*b1)) << "both see the same round";
  for (Player* p : {&alice, bob.get()})
    EXPECT_EQ(realm.Post(p->As("/battle/animationReady") + "&battleId=" + id, "").body, "true");
  // Waits until bob's playback is confirmed too; the choices for round 2 are sent after that.
  ASSERT_TRUE(alice.NextBattle([](const Battle& b) {
    const auto* r = ReadinessOf(b, "bob");
    return b.round == 1 && r && r->isAnimationFinished && !r->isReady;
  }));

  // Bob's client goes away. Alice's choice alone does not end the round; its timer does.
  bob.reset();
  ASSERT_EQ(realm
                .Post(alice.As("/battle/ready"),
                      ChoiceBody(id, "alice", foe, R"("HEAD")", R"("NECK")", ""))
                .body,
            "true");
  // Still round 1 after alice's choice: the battle is waiting for bob.
  ASSERT_TRUE(alice.NextBattle([](const Battle& b) { return b.round == 1; }));
  // One second past the 30 that the round timer starts with.
  realm.clock().Set(realm.clock().now() + std::chrono::seconds(31));
  const auto a2 = alice.NextBattle([](const Battle& b) { return b.round == 2; });
  ASSERT_TRUE(a2);
  ASSERT_TRUE(a2->roundDefense && a2->roundDefense->Find("bob") && *a2->roundDefense->Find("bob"));
  EXPECT_TRUE((*a2->roundDefense->Find("bob"))->empty()) << "the absent fight unguarded";
  ASSERT_TRUE(a2->roundInstant && a2->roundInstant->Find("bob") && *a2->roundInstant->Find("bob"));
  // Three pointers were checked above: the map, bob's entry in it and the value behind that entry.
  const velmora::RoundInstant& strike = **a2->roundInstant->Find("bob");
  ASSERT_TRUE(strike.hitEnemy && strike.hitEnemy->size() == 1);
  // The only entry of the map, whose size was just asserted to be 1; its key is the target and its
  // value the body parts struck.
  const auto& parts = strike.hitEnemy->begin()->second;
  ASSERT_TRUE(parts);
  EXPECT_EQ(parts->size(), 1u) << "and strike once at their focus";
  ASSERT_TRUE(a2->roundUseSkills && a2->roundUseSkills->Find("bob") &&
              *a2->roundUseSkills->Find("bob"));
  EXPECT_TRUE((*a2->roundUseSkills->Find("bob"))->empty());

  // The playback handshake waits for bob until its own timeout, then the round opens.
  EXPECT_EQ(realm.Post(alice.As("/battle/animationReady") + "&battleId=" + id, "").body, "true");
  // An empty body, a missing advance, a negative one and a text in place of a number.
  for (const char* bad : {"", "{}", R"({"advance":-5})", R"({"advance":"16"})"})
    EXPECT_EQ(realm.Post("/realm-admin/clock", bad, RealmHarness::kAdminKey).status, 400) << bad;
  EXPECT_EQ(realm.Post("/realm-admin/clock", R"({"advance":16})").status, 401);
  ASSERT_EQ(realm.Post("/realm-admin/clock", R"({"advance":16})", RealmHarness::kAdminKey).status,
            200);
  // Bob's playback flag is set although his client is gone, so the 16 seconds were enough for the
  // timeout to act for him.
  const auto open = alice.NextBattle([](const Battle& b) {
    return b.round == 2 && ReadinessOf(b, "bob") && ReadinessOf(b, "bob")->isAnimationFinished;
  });
  ASSERT_TRUE(open);
  EXPECT_EQ(open->timer, "0:30");
  // While the round is open its timer text is sent again as it counts down.
  realm.clock().Set(realm.clock().now() + std::chrono::seconds(5));
  // The round opened at 0:30 and the clock moved 5 seconds, which leaves 0:25.
  const auto later = alice.NextBattle();
  ASSERT_TRUE(later);
  EXPECT_EQ(later->timer, "0:25");
  EXPECT_EQ(later->round, 2);

  // Bob signs in again and finds the battle.
  Player back(realm, "bob");
  // Signing in is enough: the running battle is pushed without a new registration.
  const auto found = back.NextBattle();
  ASSERT_TRUE(found);
  EXPECT_EQ(found->id, id);
  EXPECT_EQ(found->round, 2);
}

// Plays bot battles with plain choices (and ten minutes of rest between them) until the hero
// reaches level 2: the new level brings its stat points, its maxima and a whole hero.
TEST(BattleFlow, ExperienceFromBattlesRaisesTheHerosLevel) {
  RealmHarness realm;
  Player alice(realm, "alice");
  int points = -1;
  for (int battle = 0; battle < 15; ++battle) {
    alice.ws->Send(Registration("ONE_TO_ONE_BOT"));
    auto b = alice.NextBattle([](const Battle& b) { return b.round == 0; });
    ASSERT_TRUE(b && b->id);
    const std::string id = *b->id;
    // Taken once, in the first battle, as the base for the points gained at level 2.
    if (points < 0) {
      const auto* me = Member(*b, "alice");
      ASSERT_TRUE(me);
      points = me->Points;
    }
    while (b && !b->isFinished) {
      // Read again each round, because the foe a hero is aimed at is taken from the latest record.
      const std::string foe = FocusOf(*b, "alice");
      const int round = b->round;
      ASSERT_EQ(realm
                    .Post(alice.As("/battle/ready"),
                          ChoiceBody(id, "alice", foe, R"("CHEST")", R"("HEAD")", ""))
                    .body,
                "true");
      // A resolved round raises the number by exactly one, from 0 in the starting record.
      b = alice.NextBattle([round](const Battle& n) { return n.round == round + 1; });
      ASSERT_TRUE(b);
      if (!b->isFinished) {
        realm.Post(alice.As("/battle/animationReady") + "&battleId=" + id, "");
        // Takes the push that opens the next round. It has the same number as the result just
        // read, and the choice for that round is sent only after it.
        ASSERT_TRUE(alice.NextBattle([round](const Battle& n) { return n.round == round + 1; }));
      }
    }
    // NextHero would also accept the updates pushed during the battle, so this waits for the first
    // one with onBattle false, which shows the hero after the experience was added.
    const auto hero = alice.Next([](const VelmoraMessage& m) {
      return m.command == velmora::Command::UPDATE && m.character && !m.character->onBattle;
    });
    ASSERT_TRUE(hero && hero->character && hero->character->level);
    const auto& h = *hero->character;
    if (h.lvl == 2) {
      EXPECT_EQ(h.Points, points + 3) << "level 2 grants 3 stat points";
      EXPECT_EQ(h.HP, h.maxHP) << "a new level starts whole";
      EXPECT_EQ(h.MP, h.maxMP);
      EXPECT_EQ(h.level->nexlevelexp, 303);
      // Experience at level 2 is still at least 100, while 303 is named for the next level.
      EXPECT_GE(h.Exp, 100);
      return;
    }
    EXPECT_EQ(h.lvl, 1);
    realm.clock().Set(realm.clock().now() + std::chrono::minutes(10));
  }
  // Reached only when all 15 battles leave the hero at level 1, since reaching level 2 returns
  // from the loop.
  FAIL() << "15 won or lost battles brought no level";
}

TEST(BattleFlow, ArenaRegistrationsWaitForAnOpponentAndCanBeCancelled) {
  RealmHarness realm;
  Player alice(realm, "alice");
  Player bob(realm, "bob");
  Player carol(realm, "carol");
  alice.ws->Send(Registration("ONE_TO_ONE"));
  const auto waiting = alice.NextHero();
  ASSERT_TRUE(waiting);
  EXPECT_TRUE(waiting->isReqOnBattle);
  EXPECT_FALSE(waiting->onBattle);
  // Carol asks for another kind of battle than alice, so both go on waiting and neither is paired
  // with the other.
  carol.ws->Send(Registration("TWO_TO_TWO"));
  ASSERT_TRUE(carol.NextHero());
  carol.ws->Send(R"({"command":"BATTLE_CANCELLATION","code":"SUCCESS","stat":"STRENGTH"})");
  const auto cancelled = carol.NextHero();
  ASSERT_TRUE(cancelled);
  EXPECT_FALSE(cancelled->isReqOnBattle);

  // The second ONE_TO_ONE request completes the pair, and both players get the same battle with
  // each other as focus.
  bob.ws->Send(Registration("ONE_TO_ONE"));
  const auto a = alice.NextBattle();
  const auto b = bob.NextBattle();
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->id, b->id);
  EXPECT_EQ(a->battleType, velmora::BattleType::ONE_TO_ONE);
  EXPECT_EQ(FocusOf(*a, "alice"), "bob");
  EXPECT_EQ(FocusOf(*a, "bob"), "alice");
  // A player who leaves the queue's session waits no more.
  {
    // Dave lives only in this block, so his socket is gone before erin registers.
    Player dave(realm, "dave");
    dave.ws->Send(Registration("ONE_TO_ONE"));
    // Reading this update first makes sure that dave was really in the queue before he leaves it.
    const auto queued = dave.NextHero();
    ASSERT_TRUE(queued);
    EXPECT_TRUE(queued->isReqOnBattle);
  }
  Player erin(realm, "erin");
  erin.ws->Send(Registration("ONE_TO_ONE"));
  const auto alone = erin.NextHero();
  ASSERT_TRUE(alone);
  EXPECT_TRUE(alone->isReqOnBattle) << "erin waits: dave is gone";
  EXPECT_FALSE(alone->onBattle);
  // Codes that name no battle are dropped.
  carol.ws->Send(Registration("CHAT_MSG"));
  carol.ws->Send(R"({"command":"BATTLE_REGISTRATION","code":"NOPE"})");
  carol.ws->Send(R"({"command":"PING","code":"SUCCESS","stat":"STRENGTH"})");
  // Accepts whatever comes first. An answer to either of the two dropped registrations would be
  // read here in place of the ping's.
  const auto pong = carol.Next([](const VelmoraMessage&) { return true; });
  ASSERT_TRUE(pong);
  EXPECT_EQ(pong->command, velmora::Command::PING) << "nothing came before the answer to a ping";
}

TEST(BattleFlow, TheEndHookSeesWinnersAndLocationAndMayAddDrops) {
  RealmHarness realm;
  Player alice(realm, "alice");
  std::vector<realm::game::BattleEnded> seen;
  // The hook is registered on the realm's event thread, where it also runs.
  realm.OnLoop([&seen](realm::game::GameModule& game) {
    game.battles().OnEnded([&seen](realm::game::BattleEnded& e) {
      ASSERT_NE(e.record, nullptr);
      e.record->goldDrop.emplace();
      // The drops are written into the battle's own record, so they are part of the final push
      // that alice receives.
      for (const auto& w : e.winners) e.record->goldDrop->AppendNew(w, 7);
      seen.push_back(e);
      // The copy outlives the hook, so it must not keep a pointer to the battle's record.
      seen.back().record = nullptr;
    });
  });
  realm::game::BattleLineUp lineUp;
  lineUp.first = {"alice"};
  lineUp.monsters = {1};
  lineUp.locationId = 10;
  lineUp.seed = 3;
  std::string id;
  realm.OnLoop([&](realm::game::GameModule& game) {
    const auto formed = game.battles().FormBattle(lineUp);
    // FormBattle gives the battle's id as a string, or another alternative when it refuses. In
    // that case id stays empty and the assertion below stops the test.
    if (const auto* battle = std::get_if<std::string>(&formed)) id = *battle;
  });
  ASSERT_FALSE(id.empty());
  auto b = alice.NextBattle();
  // Alice stands still; the timer chooses for her until the battle is over. Each 16 seconds
  // something is pushed: the round opens, its timer text, or the round is resolved.
  for (int i = 0; i < 300 && b && !b->isFinished; ++i) {
    // Each step waits for one push before the clock moves again. The limit of 300 steps ends the
    // test if the battle does not finish.
    realm.clock().Set(realm.clock().now() + std::chrono::seconds(16));
    b = alice.NextBattle();
  }
  ASSERT_TRUE(b && b->isFinished);
  realm.OnLoop([](realm::game::GameModule&) {});  // the hook ran on the event thread before
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].battleId, id);
  EXPECT_EQ(seen[0].locationId, 10);
  EXPECT_EQ(seen[0].winnerTeam, b->winnerTeam);
  EXPECT_EQ(seen[0].players, std::vector<std::string>{"alice"});
  EXPECT_EQ(seen[0].monsters, std::vector<std::int64_t>{1});
  // Tile 10 is the location given in the line-up, so its win count shows whether the result was
  // booked there.
  const auto tile = velmora::Decode<velmora::WorldTileInfo>(
      realm.Get(alice.As("/world/getTile") + "&tile=10").body);
  ASSERT_TRUE(tile);
  EXPECT_EQ(tile->winPlayer, b->winnerTeam == 1 ? 1 : 0) << "a won battle counts at its location";
  // Who wins is not asserted, so both outcomes are covered: a win names alice and brings her 7
  // gold, a defeat leaves the list of winners empty.
  if (b->winnerTeam == 1) {
    EXPECT_EQ(seen[0].winners, std::vector<std::string>{"alice"});
    ASSERT_TRUE(b->goldDrop && b->goldDrop->Find("alice"));
    EXPECT_EQ(*b->goldDrop->Find("alice"), 7) << "the hook's drops reach the players";
  } else {
    EXPECT_TRUE(seen[0].winners.empty());
  }
}

TEST(BattleFlow, ASkillBranchIsChosenOnceAndUnknownBranchesAreRefused) {
  RealmHarness realm;
  Player alice(realm, "alice");
  const std::string choose = alice.As("/skills/setSkillsBranch") + "&branchId=";
  // Numbers that name no branch are refused, and so is text that is no number at all.
  for (const char* bad : {"0", "9", "-1"})
    EXPECT_EQ(realm.Post(choose + bad, "alice").status, 400) << bad;
  EXPECT_EQ(realm.Post(choose + "x", "alice").status, 400);
  ASSERT_EQ(realm.Post(choose + "3", "alice").status, 200);
  const auto chosen = alice.NextHero();
  ASSERT_TRUE(chosen && chosen->CharactersSkill);
  EXPECT_EQ(chosen->skillsBranch, 3);
  EXPECT_TRUE(chosen->CharactersSkill->empty()) << "a branch's skills are learned one by one";
  // The skill id is left open at the end so that it can be appended for each request.
  const std::string learn = alice.As("/skills/learnSkill") + "&firstLearn=true&skillId=";
  ASSERT_EQ(realm.Post(learn + "301", "alice").status, 200);
  const auto rogue = alice.NextHero();
  ASSERT_TRUE(rogue && rogue->CharactersSkill);
  ASSERT_TRUE(SkillOf(*rogue, 301));
  EXPECT_TRUE(SkillOf(*rogue, 301)->active);
  EXPECT_EQ(realm.Post(learn + "302", "alice").status, 409) << "Smoke Veil waits for level 3";
  EXPECT_EQ(realm.Post(choose + "3", "alice").status, 200) << "the same branch again is no change";
  // Unlike repeating branch 3, moving to branch 4 is a real change, and it is refused here.
  EXPECT_EQ(realm.Post(choose + "4", "alice").status, 409) << "a change costs 250 crystals";
}

TEST(BattleFlow, TheReplayRouteNamesWhatIsWrong) {
  RealmHarness realm;
  // A missing id and an empty one are both bad requests, while a well-formed id that names no
  // battle is not found.
  EXPECT_EQ(realm.GetAdmin("/realm-admin/battle/replay").status, 400);
  EXPECT_EQ(realm.GetAdmin("/realm-admin/battle/replay?id=").status, 400);
  EXPECT_EQ(realm.GetAdmin("/realm-admin/battle/replay?id=b-none").status, 404);
}

TEST(BattleFlow, TheAdminRouteRefusesBadLineUps) {
  RealmHarness realm;
  Player alice(realm, "alice");
  // 400 stands for a body that makes no valid line-up: a list, nobody in the first team, no
  // opponents, alice twice, six monsters, or a number as a player. 404 stands for a valid shape
  // that names an unknown monster or player.
  const struct {
    const char* body;
    int status;
  } cases[] = {
      {"[]", 400},
      {R"({"first":[]})", 400},
      {R"({"first":["alice"]})", 400},
      {R"({"first":["alice"],"monsters":[999]})", 404},
      {R"({"first":["nobody"],"monsters":[1]})", 404},
      {R"({"first":["alice","alice"],"monsters":[1]})", 400},
      {R"({"first":["alice"],"monsters":[1,1,1,1,1,1]})", 400},
      {R"({"first":[5],"monsters":[1]})", 400},
  };
  for (const auto& c : cases)
    EXPECT_EQ(realm.Post("/realm-admin/battle/form", c.body, RealmHarness::kAdminKey).status,
              c.status)
        << c.body;
  EXPECT_EQ(realm.Post("/realm-admin/battle/form", R"({"first":["alice"],"monsters":[1]})").status,
            401);
  // Also shows that none of the refused requests put alice into a battle, for then this one would
  // be answered with 409 like the next.
  ASSERT_EQ(realm
                .Post("/realm-admin/battle/form", R"({"first":["alice"],"monsters":[1]})",
                      RealmHarness::kAdminKey)
                .status,
            200);
  EXPECT_EQ(realm
                .Post("/realm-admin/battle/form", R"({"first":["alice"],"monsters":[1]})",
                      RealmHarness::kAdminKey)
                .status,
            409)
      << "one battle at a time";
}

}  // namespace
