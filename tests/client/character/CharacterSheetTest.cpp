// The character sheet's components: the "+" buttons follow the unspent points, each press sends
// one socket message, the reset is priced per level, the restore question's two forms, and the
// sheet's labels (a missing stat empty, reals in their shortest form).
#include <gtest/gtest.h>

#include <string>

#include "GameFixture.h"
#include "client/character/AddStats.h"
#include "client/character/Characteristics.h"
#include "client/character/RenewHPandMP.h"
#include "client/core/MainController.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"

namespace {

using engine::GameObject;

// Tests the sheet's components one at a time, each added to a bare object with its labels and
// windows wired by hand. SetUp publishes one hero record through MainController::character, so a
// test changes hero directly and the component sees the new values on its next step or call.
// Messages sent to the shared msg window are read back from msgText. Fields are wired before the
// first engine step, so a component finds them in place when it starts.
class CharacterSheetTest : public velmora_test::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    hero = std::make_shared<velmora::VelmoraCharacter>();
    hero->lvl = 12;
    hero->crystals = 100;
    hero->Points = 0;
    // The record is shared, not copied, which is why later writes to hero need no push.
    velmora::MainController::character = hero;
    auto& message = GameObject::Create("Message");
    msgText = &GameObject::Create("Msg", &message.transform()).AddComponent<engine::ui::Text>();
    msg = &message.AddComponent<velmora::SystemMessage>();
    msg->Msg = msgText;
  }
  engine::ui::Text& Label(const char* name) {
    return GameObject::Create(name).AddComponent<engine::ui::Text>();
  }

  velmora::Ptr<velmora::VelmoraCharacter> hero;
  velmora::SystemMessage* msg = nullptr;
  engine::ui::Text* msgText = nullptr;
};

TEST_F(CharacterSheetTest, PlusButtonsShowOnlyWhileThereAreUnspentPoints) {
  std::vector<GameObject*> buttons;
  for (int i = 0; i < 6; ++i) {
    auto& b = GameObject::Create("Add" + std::to_string(i));
    // The buttons are not wired into AddStats through a field, so they are tagged before its first
    // step.
    b.SetTag("AddStatsButton");
    buttons.push_back(&b);
  }
  auto& close = GameObject::Create("AddStatButtonClose");
  auto& stats = GameObject::Create("Sheet").AddComponent<velmora::AddStats>();
  stats.AddStatButtonClose = &close;
  engine().Step(2);
  for (auto* b : buttons) EXPECT_FALSE(b->activeSelf());
  EXPECT_FALSE(close.activeSelf());
  hero->Points = 1;
  // One step is enough, as the points are read again while running; the buttons must also come
  // back after being switched off.
  engine().Step(1);
  for (auto* b : buttons) EXPECT_TRUE(b->activeSelf());
}

TEST_F(CharacterSheetTest, TheResetIsPricedPerLevelAndOpensTheConfirmation) {
  auto& confirm = GameObject::Create("ConfirmWindwo");
  confirm.SetActive(false);
  auto& price = Label("ResetPrice");
  auto& stats = GameObject::Create("Sheet").AddComponent<velmora::AddStats>();
  stats.SystemMsgWindow = msg;
  stats.ConfirmWindwo = &confirm;
  stats.ResetPrice = &price;
  engine().Step(1);
  // The price is 10 crystals a level: 12 * 10 = 120. The message names the shortfall, 120 - 100 =
  // 20, not the price, and the confirmation stays closed.
  stats.ConfirmOnRest();
  EXPECT_EQ(msgText->text, "Not enough crystals: 20") << "level 12: 120 crystals, 100 held";
  EXPECT_FALSE(confirm.activeSelf());
  // Holding exactly the price is enough, so this pins the boundary of the check.
  hero->crystals = 120;
  stats.ConfirmOnRest();
  EXPECT_TRUE(confirm.activeSelf());
  EXPECT_EQ(price.text, "120");
  stats.IsInventoryFullResetStat(true);
  EXPECT_EQ(msgText->text, "Inventory  is full. Free up inventory and try again.");
}

TEST_F(CharacterSheetTest, TheRestoreQuestionHasTwoFormsAndExactCrystalsProceed) {
  auto& ask = GameObject::Create("AskWindow");
  ask.SetActive(false);
  auto& text = Label("AskText");
  auto& shop = GameObject::Create("Shop");
  shop.SetActive(false);
  auto& renew = GameObject::Create("Sheet").AddComponent<velmora::RenewHPandMP>();
  renew.AskWindow = &ask;
  renew.AskText = &text;
  renew.Shop = &shop;
  engine().Step(1);
  // One crystal more than the 100 held, the smallest cost that leads to the shop form. The two
  // forms also differ in the spacing around the colon, and the texts are compared exactly.
  renew.SetRenewCost(101);
  EXPECT_TRUE(ask.activeSelf());
  EXPECT_EQ(text.text, "Restore full HP and MP :101 crystals\n Buy crystals?");
  renew.Renew();
  EXPECT_FALSE(ask.activeSelf());
  EXPECT_TRUE(shop.activeSelf()) << "short of crystals: the shop instead";
  shop.SetActive(false);
  renew.SetRenewCost(100);
  EXPECT_EQ(text.text, "Restore full HP and MP : 100 crystals\n Renew HP and MP?");
  renew.Renew();
  EXPECT_FALSE(shop.activeSelf()) << "exactly the price proceeds";
  // A failure is written into the question's own text, while a success closes the window.
  renew.IsSuccess(false);
  EXPECT_EQ(text.text, "Renew HP an MP failed");
  renew.IsSuccess(true);
  EXPECT_FALSE(ask.activeSelf());
}

TEST_F(CharacterSheetTest, LabelsShowTheHeroRecordAndLeaveMissingValuesEmpty) {
  auto& sheet = GameObject::Create("Sheet").AddComponent<velmora::Characteristics>();
  auto& strength = Label("Strength");
  auto& agility = Label("Agility");
  auto& hp = Label("hp");
  auto& evasion = Label("evasion");
  auto& armor = Label("armor");
  // Text is put here first so that an empty label proves the sheet cleared it, rather than never
  // having written to it; the hero's Agility is left unset.
  agility.text = "scene text";
  sheet.Strength = &strength;
  sheet.Agility = &agility;
  sheet.hp = &hp;
  sheet.evasion = &evasion;
  sheet.armor = &armor;
  hero->Strength = 14;
  hero->maxHP = 230;
  // HP differs from maxHP so that the label shows which of the two it reads.
  hero->HP = 12;
  // In doubles this sum is not 0.3 but the next value above it, and it takes 17 significant digits
  // to tell them apart; rounding to fewer would print 0.3.
  hero->Evasion = 0.1 + 0.2;  // the shortest form that reads back the same
  hero->Armor = 7;
  engine().Step(1);
  EXPECT_EQ(strength.text, "14");
  EXPECT_EQ(agility.text, "") << "a missing stat is empty";
  EXPECT_EQ(hp.text, "230") << "the sheet shows the maximum";
  EXPECT_EQ(evasion.text, "0.30000000000000004");
  EXPECT_EQ(armor.text, "7");
}

}  // namespace
