// The skills screen's components against a recording game server: when the details window
// offers an upgrade, what a learn request sends (the skill's own id for a first learning, its
// base id for an upgrade) and when it sends nothing, and the branch confirmation's price rule.
#include <gtest/gtest.h>

#include <mutex>
#include <string>

#include "GameFixture.h"
#include "HttpPeer.h"
#include "PumpUntil.h"
#include "client/character/SkillScreen.h"
#include "client/core/Configuration.h"
#include "client/core/FireAuth.h"
#include "client/core/MainController.h"
#include "client/net/APIManager.h"
#include "engine/core/GameObject.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace {

using engine::GameObject;
using velmora_test::HttpPeer;
using velmora_test::PeerAnswer;
using velmora_test::SeenRequest;

// The fixture's hero just qualifies for the skill made by Fireball(): level 3 for a required 3,
// branch 6 for branch 6, and 500 gold for a price of 100. Each test then spoils one of these to
// see the refusal.
class SkillScreenTest : public velmora_test::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    velmora::Configuration::serverURL = peer.BaseUrl();
    velmora::FireAuth::id = "alice";
    velmora::FireAuth::VelmoraToken = "token-of-alice";
    auto& holder = GameObject::Create("ResourceManger");
    holder.SetTag("ResourceManger");
    holder.AddComponent<velmora::APIManager>();
    hero = std::make_shared<velmora::VelmoraCharacter>();
    hero->accountId = "alice";
    hero->lvl = 3;
    hero->skillsBranch = 6;
    hero->goldCount = 500;
    velmora::MainController::character = hero;

    auto& message = GameObject::Create("Message");
    msgText = &GameObject::Create("Msg", &message.transform()).AddComponent<engine::ui::Text>();
    msg = &message.AddComponent<velmora::SystemMessage>();
    msg->Msg = msgText;

    auto& window = GameObject::Create("Details");
    details = &window.AddComponent<velmora::SetSkillInfo>();
    upgrade = &GameObject::Create("Upgrade", &window.transform());
    for (auto* label : {&details->Kind, &details->PowerText, &details->UpgradeCount}) {
      auto& row = GameObject::Create("Row", &window.transform());
      *label = &GameObject::Create("Value", &row.transform()).AddComponent<engine::ui::Text>();
    }
    details->UpgradeButton = upgrade;
    details->SystemMsgWindow = msg;
    auto& cellObject = GameObject::Create("Skill");
    cell = &cellObject.AddComponent<velmora::SkillInfo>();
    // The cell reaches the message line through the details window, whose SystemMsgWindow was set
    // above; both links are needed for a refusal to show up in msgText.
    cell->SkillInfoWindow = details;
    engine().Step(1);
  }
  void TearDown() override {
    velmora::Configuration::serverURL = savedURL;
    GameTest::TearDown();
  }
  // The id 7001 and the base id 601 differ on purpose, so that a request shows which was sent. The
  // level has three meanings: no value for a skill without one, 0 for not yet learned, and 1 or
  // more for learned.
  static velmora::Ptr<velmora::Skill> Fireball(std::optional<int> level) {
    auto s = std::make_shared<velmora::Skill>();
    s->id = 7001;
    s->baseSkillId = 601;
    s->Branch = 6;
    s->reqLevel = 3;
    s->level = level;
    s->maxUpgradeCount = 3;
    s->learnCost = 100;
    s->type = velmora::SkillsType::INSTANT;
    s->kind = velmora::SkillsKind::REDIRECT_DAMAGE;
    return s;
  }
  // Runs frames until the server has seen one more request (or gives up).
  bool Sent(std::size_t before) {
    // Take `before` ahead of the action under test; read afterwards, it could already include the
    // request being waited for.
    return velmora_test::PumpUntil([&] { engine().RunFrame(); },
                                   [&] { return peer.SeenCount() > before; });
  }

  std::string savedURL = velmora::Configuration::serverURL;
  std::mutex mutex;
  // A 200 whose body is "null" carries no skill, so the cell treats the learning as failed
  // although the status is a success.
  PeerAnswer next{200, "null"};
  HttpPeer peer{[this](const SeenRequest&) {
    std::lock_guard lock(mutex);
    return std::optional<PeerAnswer>(next);
  }};
  velmora::Ptr<velmora::VelmoraCharacter> hero;
  velmora::SystemMessage* msg = nullptr;
  engine::ui::Text* msgText = nullptr;
  velmora::SetSkillInfo* details = nullptr;
  velmora::SkillInfo* cell = nullptr;
  GameObject* upgrade = nullptr;
};

TEST_F(SkillScreenTest, TheUpgradeButtonNeedsTheLevelTheBranchAndRoomToGrow) {
  // The button needs all four conditions at once: a hero level of at least 3, the skill's own
  // branch, a level that has a value, and a level below the maximum of 3. The level bounds are
  // tried at their edges: hero level 3 passes and 2 fails, skill level 2 passes and 3 fails.
  const struct {
    const char* name;
    int heroLevel, heroBranch;
    std::optional<int> level;
    bool shown;
  } cases[] = {
      {"an unlearned skill of the hero's level and branch", 3, 6, 0, true},
      {"a learned one below its maximum", 5, 6, 2, true},
      {"at its maximum count", 5, 6, 3, false},
      {"of another branch", 5, 2, 0, false},
      {"above the hero's level", 2, 6, 0, false},
      {"without a level", 5, 6, std::nullopt, false},
  };
  for (const auto& c : cases) {
    hero->lvl = c.heroLevel;
    hero->skillsBranch = c.heroBranch;
    // The same window is reused for every case, so the button has to be switched on or off
    // explicitly each time and cannot keep the state of the previous skill.
    details->SetUpInfo(*Fireball(c.level));
    EXPECT_EQ(upgrade->activeSelf(), c.shown) << c.name;
  }
  EXPECT_EQ(details->Kind->text, "REDIRECT DAMAGE");
  EXPECT_EQ(details->PowerText->text, "Power");
  auto stat = Fireball(1);
  // For a skill that raises a stat, the Kind label names the stat instead of the kind, and the
  // power caption changes from the plain "Power" to the stat's own.
  stat->kind = velmora::SkillsKind::UP_STAT;
  stat->stat = velmora::SkillStats::CRITICAL_POWER_REDUCTION;
  details->SetUpInfo(*stat);
  EXPECT_EQ(details->Kind->text, "CRITICAL POWER REDUCTION");
  // The first letter is the Cyrillic U+0421, not a Latin C. Retyping the caption by hand would
  // break this comparison although both look the same.
  EXPECT_EQ(details->PowerText->text, "\u0421ritical Pw. Reduction");
  EXPECT_EQ(details->UpgradeCount->text, "1 / 3");
}

TEST_F(SkillScreenTest, AFirstLearningSendsTheSkillsIdAnUpgradeItsBaseId) {
  // Level 0 is a first learning and sends 7001; level 2 is an upgrade and sends 601. The flag is
  // written with a capital letter, "True" or "False".
  const struct {
    std::optional<int> level;
    const char* query;
  } cases[] = {{0, "skillId=7001&firstLearn=True"}, {2, "skillId=601&firstLearn=False"}};
  for (const auto& c : cases) {
    cell->SetSkill(Fireball(c.level));
    const std::size_t before = peer.SeenCount();
    cell->LearnSkill();
    // Checked before any frame runs: the block has to be in place when LearnSkill returns, or the
    // second press below would get through.
    EXPECT_FALSE(cell->canBeUpgraded) << "blocked until the answer";
    cell->LearnSkill();  // a second press while the first is in flight sends nothing more
    ASSERT_TRUE(Sent(before));
    const SeenRequest seen = peer.Seen().back();
    EXPECT_EQ(seen.method, "POST");
    EXPECT_NE(seen.target.find(std::string("/skills/learnSkill?")), std::string::npos);
    EXPECT_NE(seen.target.find(c.query), std::string::npos) << seen.target;
    EXPECT_EQ(seen.body, "alice");
    ASSERT_TRUE(
        velmora_test::PumpUntil([&] { engine().RunFrame(); }, [&] { return cell->canBeUpgraded; }))
        << "a failed upgrade (no skill in the answer) re-enables the cell";
    // Counted after the answer is in, when a request from the second press would have made this
    // before + 2.
    EXPECT_EQ(peer.SeenCount(), before + 1);
  }
}

TEST_F(SkillScreenTest, WithoutTheGoldOrAPriceNothingIsSent) {
  // 99 is one short of the price of 100, the closest amount that must be refused.
  for (int gold : {99, 0}) {
    hero->goldCount = gold;
    cell->SetSkill(Fireball(0));
    const std::size_t before = peer.SeenCount();
    cell->LearnSkill();
    // A few frames give a request that should not exist the chance to be sent and seen.
    engine().Step(3);
    EXPECT_EQ(peer.SeenCount(), before);
    EXPECT_EQ(msgText->text, "Not enough gold.");
  }
  hero->goldCount = 1000;
  auto free = Fireball(0);
  // A skill without a price is refused, not given away: even 1000 gold ends in the same message.
  free->learnCost.reset();
  cell->SetSkill(free);
  // Cleared so that the message left by the loop above cannot satisfy the last check.
  msgText->text.clear();
  cell->LearnSkill();
  EXPECT_EQ(msgText->text, "Not enough gold.");
}

TEST_F(SkillScreenTest, AChangeOfBranchCosts250CrystalsTheFirstChoiceNothing) {
  auto& group = GameObject::Create("Branches").AddComponent<engine::ui::ToggleGroup>();
  group.allowSwitchOff = true;
  auto& old = GameObject::Create("Toggle_2").AddComponent<engine::ui::Toggle>();
  auto& chosen = GameObject::Create("Toggle_6").AddComponent<engine::ui::Toggle>();
  old.SetGroup(&group);
  chosen.SetGroup(&group);
  auto& windowObject = GameObject::Create("ResetBranch");
  auto& window = windowObject.AddComponent<velmora::ResetBranch>();
  window.SysMessage = msg;
  engine().Step(1);

  hero->skillsBranch = 2;
  // One crystal below the price of 250. The message names what is missing, 250 - 249 = 1, and not
  // the price.
  hero->crystals = 249;
  // Sets the toggles as they stand when the player has picked a new branch, without running their
  // change handlers, so that only UpdateBranch() acts.
  old.SetIsOnWithoutNotify(true);
  window.PrevToogle = &old;
  window.CurrentToogle = &chosen;
  window.BranchId = 6;
  chosen.SetIsOnWithoutNotify(true);
  const std::size_t before = peer.SeenCount();
  window.UpdateBranch();
  engine().Step(3);
  EXPECT_EQ(peer.SeenCount(), before);
  EXPECT_EQ(msgText->text, "Not enough crystals: 1");
  EXPECT_TRUE(old.isOn) << "the branch in force is switched back on";
  EXPECT_FALSE(chosen.isOn);

  // Branch 0 means that none is chosen yet, so the change is free and 0 crystals are enough.
  hero->skillsBranch = 0;
  hero->crystals = 0;
  // The choice and the window are set up again, so the second attempt does not depend on what the
  // refusal left behind.
  window.CurrentToogle = &chosen;
  windowObject.SetActive(true);
  window.UpdateBranch();
  // `before` from the first half still serves here, because the refused change was shown to send
  // nothing.
  ASSERT_TRUE(Sent(before));
  EXPECT_NE(peer.Seen().back().target.find("/skills/setSkillsBranch?"), std::string::npos);
  EXPECT_NE(peer.Seen().back().target.find("branchId=6"), std::string::npos);
  // The accepted branch becomes the one to return to, so a later refusal would switch back to it
  // and not to the old toggle.
  EXPECT_EQ(window.PrevToogle.get(), &chosen);
  // The key ends in the account id, which keeps the choices of several accounts on one device
  // apart.
  EXPECT_EQ(engine::PlayerPrefs::GetString("branch_alice"), "6");
}

}  // namespace
