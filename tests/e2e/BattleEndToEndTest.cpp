// A monster battle end to end: the built game, headless through its driver, against a spawned
// velmora-realm. The player signs in, registers for a bot battle on the socket, and fights it
// to the end with the screen's own controls; the displays follow the realm's pushes and the
// hero comes out with more experience.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <fstream>
#include <initializer_list>
#include <string>

#include "GameProcess.h"
#include "RealmAddresses.h"
#include "realm/testkit/HttpClient.h"
#include "realm/testkit/RealmProcess.h"
#include "realm/testkit/TempDir.h"

namespace velmora_e2e {
namespace {

namespace fs = std::filesystem;
using realm::testkit::RealmProcess;

constexpr const char* kEmail = "brann@example.org";
constexpr const char* kPassword = "brann-secret-42";
constexpr const char* kParts[] = {"Head", "Neck", "Chest", "Belt", "Legs"};

rapidjson::Document Json(const std::string& text) {
  rapidjson::Document d;
  d.Parse(text.c_str());
  return d;
}

// The value under a chain of keys, or a null value when a step is missing, so that an
// unexpected record fails the test instead of stopping it.
const rapidjson::Value& At(const rapidjson::Value& v, std::initializer_list<std::string> path) {
  static const rapidjson::Value none;
  const rapidjson::Value* at = &v;
  for (const std::string& key : path) {
    if (!at->IsObject() || !at->HasMember(key.c_str())) return none;
    at = &(*at)[key.c_str()];
  }
  return *at;
}
std::string Str(const rapidjson::Value& v) {
  return v.IsString() ? v.GetString() : "";
}
int Int(const rapidjson::Value& v) {
  return v.IsInt() ? v.GetInt() : -1;
}
// The first member of an object (the only fighter of a one-against-one team), or null.
const rapidjson::Value& First(const rapidjson::Value& v) {
  static const rapidjson::Value none;
  return v.IsObject() && v.MemberCount() > 0 ? v.MemberBegin()->value : none;
}
std::string FirstName(const rapidjson::Value& v) {
  return v.IsObject() && v.MemberCount() > 0 ? v.MemberBegin()->name.GetString() : "";
}

class BattleEndToEnd : public ::testing::Test {
 protected:
  std::vector<std::string> Settings(const RealmProcess& realm) const {
    std::vector<std::string> s = RealmAddresses(realm);
    return s;
  }
  // The warrior branch for the registered account, set with a session of the test's own, as
  // the skill screen would, and its two first skills learned.
  static void ChooseWarrior(const RealmProcess& realm) {
    const auto signIn = realm::testkit::Http(
        realm.cloudPort(), "POST", "/v1/accounts/signInWithPassword",
        std::string(R"({"email":")") + kEmail + R"(","password":")" + kPassword + "\"}",
        {"Content-Type: application/json"});
    ASSERT_EQ(signIn.status, 200) << signIn.body;
    const auto user = Json(signIn.body);
    const std::string uid = Str(At(user, {"uid"})), idToken = Str(At(user, {"idToken"}));
    ASSERT_FALSE(uid.empty() || idToken.empty()) << signIn.body;
    const auto exchange = realm::testkit::Http(realm.gamePort(), "GET",
                                               "/Authorization/fbverification?token=" + idToken);
    ASSERT_EQ(exchange.status, 200) << exchange.body;
    const std::string token = Str(At(Json(exchange.body), {"message"}));
    const auto branch = realm::testkit::Http(
        realm.gamePort(), "POST",
        "/skills/setSkillsBranch?token=" + token + "&accountId=" + uid + "&branchId=2", uid);
    ASSERT_EQ(branch.status, 200) << branch.body;
    for (const char* skill : {"201", "204"}) {  // learned for gold, as the skills screen does
      const auto learned =
          realm::testkit::Http(realm.gamePort(), "POST",
                               "/skills/learnSkill?token=" + token + "&accountId=" + uid +
                                   "&skillId=" + skill + "&firstLearn=true",
                               uid);
      ASSERT_EQ(learned.status, 200) << learned.body;
    }
  }
  static rapidjson::Document Battle(GameProcess& game) {
    auto state = game.Call(R"({"cmd":"state"})");
    rapidjson::Document battle;
    if (At(state, {"result", "battle"}).IsObject())
      battle.CopyFrom(At(state, {"result", "battle"}), battle.GetAllocator());
    return battle;
  }
  static rapidjson::Document Hero(GameProcess& game) {
    auto state = game.Call(R"({"cmd":"state"})");
    rapidjson::Document hero;
    if (At(state, {"result", "character"}).IsObject())
      hero.CopyFrom(At(state, {"result", "character"}), hero.GetAllocator());
    return hero;
  }
  static std::string Text(GameProcess& game, const std::string& path) {
    auto d = game.Call(R"({"cmd":"text","path":")" + path + R"("})");
    return Str(At(d, {"result"}));
  }
  static bool Shown(GameProcess& game, const std::string& path) {
    return game.WaitFor("path", path, 0) == "";
  }
  // Runs frames until the object at the path is hidden.
  static bool Hidden(GameProcess& game, const std::string& path) {
    return game.StepUntil([&] { return !Shown(game, path); }, 2000, 3);
  }
  // Runs frames until the battle's round passes `round` or the battle is over, or (when
  // `refusal` holds) the ready button is back without me listed ready: the realm refused.
  static bool RoundAfter(GameProcess& game, int round, bool refusal = true) {
    return game.StepUntil(
        [&] {
          auto b = Battle(game);
          if (!b.IsObject() || Int(At(b, {"round"})) > round || At(b, {"finished"}).IsTrue())
            return true;
          const std::string me = FirstName(At(b, {"firstTeam"}));
          return refusal && Shown(game, "Canvas/SkillPanel/ReadyButton") &&
                 !At(b, {"roundInfo", "firstTeamReady", me, "ready"}).IsTrue();
        },
        2000, 3);
  }
  static std::string AdminKey(const fs::path& realmData) {
    std::ifstream in(realmData / "admin.key");
    std::string key;
    std::getline(in, key);
    return key;
  }

  realm::testkit::TempDir tmp;
};

TEST_F(BattleEndToEnd, AHeroRegistersFightsAMonsterWithSkillsAndComesOutStronger) {
  RealmProcess realm(tmp.path() / "realm");
  GameProcess game(tmp.path() / "game", Settings(realm));
  ASSERT_EQ(game.Do(R"({"cmd":"step","frames":2})"), "");
  ASSERT_EQ(game.Do(Click("PopupCanvas/PrivacyPolicy/Accept")), "");
  ASSERT_EQ(game.Do(Click("Canvas/Login/Register")), "");
  ASSERT_EQ(game.Do(SetText("Canvas/RegistrationWindow/Email", kEmail)), "");
  ASSERT_EQ(game.Do(SetText("Canvas/RegistrationWindow/Password", kPassword)), "");
  ASSERT_EQ(game.Do(Click("Canvas/RegistrationWindow/Create")), "");
  ASSERT_EQ(game.WaitFor("text", "Registration success"), "");
  ChooseWarrior(realm);

  ASSERT_EQ(game.Do(SetText("Canvas/Login/Email", kEmail)), "");
  ASSERT_EQ(game.Do(SetText("Canvas/Login/Password", kPassword)), "");
  ASSERT_EQ(game.Do(Click("Canvas/Login/SignIn")), "");
  ASSERT_EQ(game.WaitFor("scene", "World"), "");
  game.StepUntil([&] { return Hero(game).IsObject(); }, 2000, 3);
  const auto before = Hero(game);
  ASSERT_TRUE(before.IsObject());
  const int expBefore = Int(At(before, {"Exp"})), levelBefore = Int(At(before, {"lvl"}));

  // The registration goes out on the socket; the pushed battle opens the battle screen.
  ASSERT_EQ(game.Do(R"({"cmd":"call","path":"ScenesManager","component":"ScenesManager",)"
                    R"("method":"RegistartionToBattle","arg":"Bot"})"),
            "");
  ASSERT_EQ(game.WaitFor("scene", "Battle"), "");
  ASSERT_TRUE(Hidden(game, "Canvas/FrontImage")) << "the screen sets itself up";

  int rounds = 0, skillsTaken = 0, iconsSeen = 0;
  bool sawCooldown = false;
  for (; rounds < 40; ++rounds) {
    auto battle = Battle(game);
    ASSERT_TRUE(battle.IsObject());
    if (At(battle, {"finished"}).IsTrue()) break;
    if (game.WaitFor("path", "Canvas/SkillPanel/ReadyButton") != "") {
      if (At(Battle(game), {"finished"}).IsTrue()) break;
      FAIL() << "the ready button did not come back in round " << rounds;
    }
    // Block and strike by clicking the toggles; a skill by clicking its button.
    const std::string block = kParts[rounds % 5], strike = kParts[(rounds * 2 + 1) % 5];
    ASSERT_EQ(game.Do(R"({"cmd":"toggle","path":"Canvas/LeftPanel/toggleGroupBlock/)" + block +
                      R"(","on":true})"),
              "");
    ASSERT_EQ(game.Do(R"({"cmd":"toggle","path":"Canvas/RightPanel/toggleGroupHit/)" + strike +
                      R"(","on":true})"),
              "");
    // Cleave while it is ready; while it cools, Second Wind (a buff) when that is ready.
    const std::string cleave = "Canvas/SkillPanel/SkillContent/Skill201";
    const std::string wind = "Canvas/SkillPanel/SkillContent/Skill204";
    if (!Shown(game, cleave + "/Rounds")) {
      ASSERT_EQ(game.Do(Click(cleave)), "");
      ++skillsTaken;
    } else {
      sawCooldown = true;
      if (!Shown(game, wind + "/Rounds")) {
        ASSERT_EQ(game.Do(Click(wind)), "");
        ++skillsTaken;
      }
    }
    const int round = Int(At(battle, {"round"}));
    ASSERT_EQ(game.Do(Click("Canvas/SkillPanel/ReadyButton")), "");
    // A choice the realm refuses brings the ready button back without me listed ready; then the
    // round timer decides for me, as for a player who does not choose in time.
    ASSERT_TRUE(RoundAfter(game, round)) << "the realm resolved no round after " << round;
    if (auto b = Battle(game);
        b.IsObject() && Int(At(b, {"round"})) == round && !At(b, {"finished"}).IsTrue()) {
      const auto tick = realm::testkit::Http(
          realm.gamePort(), "POST", "/realm-admin/clock", R"({"advance":31})",
          {"X-Admin-Key: " + AdminKey(tmp.path() / "realm"), "Content-Type: application/json"});
      ASSERT_EQ(tick.status, 200) << tick.body;
      ASSERT_TRUE(RoundAfter(game, round, false)) << "the round timer resolves round " << round;
    }
    // The bars follow the pushed state once the round has been played back.
    ASSERT_EQ(game.Do(R"({"cmd":"advance","seconds":6})"), "");
    auto now = Battle(game);
    if (!now.IsObject() || At(now, {"finished"}).IsTrue()) continue;
    // One icon per buff or debuff the realm lists on the hero.
    const std::string me = FirstName(At(now, {"firstTeam"}));
    int listed = 0;
    if (const auto& effects = At(now, {"buffs", me}); effects.IsArray())
      for (const auto& e : effects.GetArray()) {
        const std::string type = Str(At(e, {"type"}));
        listed += type == "BUFF" || type == "DEBUFF";
      }
    auto row = game.Call(R"({"cmd":"tree","path":"Canvas/BuffContent"})");
    const auto& icons = At(row, {"result", "children"});
    ASSERT_TRUE(icons.IsArray());
    EXPECT_EQ(static_cast<int>(icons.Size()), listed) << "round " << rounds;
    iconsSeen += listed;
    for (const auto& [team, bar] : {std::pair{"firstTeam", "PlayerPanel/HPPlayer"},
                                    std::pair{"secondTeam", "EnemyPanel/HPEnemy"}}) {
      const auto& fighter = First(At(now, {team}));
      EXPECT_EQ(Text(game, std::string("Canvas/") + bar + "/Value"),
                std::to_string(Int(At(fighter, {"HP"}))) + " / " +
                    std::to_string(Int(At(fighter, {"maxHP"}))));
    }
  }
  EXPECT_GE(rounds, 2) << "a monster takes more than one round";
  EXPECT_GT(skillsTaken, 0);
  EXPECT_TRUE(sawCooldown) << "Cleave cools down after use";
  EXPECT_GT(iconsSeen, 0) << "Second Wind showed its icon";

  // The end: the result window, the experience gained, back to the world a stronger hero.
  ASSERT_EQ(game.WaitFor("path", "Canvas/afterBattleWindow"), "");
  const std::string outcome = Text(game, "Canvas/afterBattleWindow/Winner");
  EXPECT_TRUE(outcome == "WIN" || outcome == "LOSE") << outcome;
  ASSERT_EQ(game.Do(R"({"cmd":"step","frames":30})"), "");
  // A win's experience comes with the pushed hero, which takes real time.
  const auto grown = [&] {
    const auto hero = Hero(game);
    return Int(At(hero, {"Exp"})) > expBefore || Int(At(hero, {"lvl"})) > levelBefore;
  };
  if (outcome == "WIN") game.StepUntil(grown, 1500);
  const auto after = Hero(game);
  ASSERT_TRUE(after.IsObject());
  if (outcome == "WIN") {
    EXPECT_TRUE(Int(At(after, {"Exp"})) > expBefore || Int(At(after, {"lvl"})) > levelBefore);
    EXPECT_NE(Text(game, "Canvas/afterBattleWindow/PlayerExp"), "0");
  }
  ASSERT_EQ(game.Do(Click("Canvas/afterBattleWindow/Leave")), "");
  ASSERT_EQ(game.WaitFor("scene", "World"), "");
  EXPECT_FALSE(Battle(game).IsObject()) << "the battle is left behind";
}

}  // namespace
}  // namespace velmora_e2e
