// The one-line tooltips of battle: over a skill button or a buff icon the tooltip opens with the
// skill's name and its line (the buff's form without the chance), filled once; it closes when the
// pointer leaves, and a button without a skill shows none.
#include <gtest/gtest.h>

#include "PointerFixture.h"
#include "client/character/SkillTooltip.h"
#include "client/core/MainController.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/Text.h"

namespace {

using engine::GameObject;

// Tests place tooltips with Owner() and move the pointer with PointAt(). The skill is shared by
// pointer, so a change to `skill` reaches every tooltip that was given it.
class SkillTooltipTest : public velmora_test::PointerTest {
 protected:
  void SetUp() override {
    PointerTest::SetUp();
    auto hero = std::make_shared<velmora::VelmoraCharacter>();
    hero->Attack = 5;
    velmora::MainController::character = hero;
    canvas = &ScreenCanvas();
    skill = std::make_shared<velmora::Skill>();
    skill->name = "Cleave";
    skill->description = "Cleave";
    skill->kind = velmora::SkillsKind::DAMAGE;
    skill->damageType = velmora::DamageType::PHYSICAL;
    skill->power = 10;
    skill->chance = 30;
  }
  // A button (or buff icon) at the given screen centre with its tooltip inside.
  velmora::SkillTooltip& Owner(const char* name, engine::Vector2 at, bool isBuff) {
    auto& owner = GameObject::Create(name, &canvas->transform());
    auto& r = owner.AddComponent<engine::RectTransform>();
    // The position counts from the middle of the canvas, so half the screen size is taken off: the
    // screen point {200, 100} becomes {-440, -260}.
    r.SetAnchoredPosition({at.x - 640, at.y - 360});
    r.SetSizeDelta({80, 80});
    owner.AddComponent<engine::ui::Image>();
    auto& tipObject = GameObject::Create("Tooltip", &owner.transform());
    tipObject.AddComponent<engine::RectTransform>().SetAnchoredPosition({0, 110});
    // The component sits on the tooltip object and not on the window it opens, so it stays active
    // and can react while the window is hidden.
    auto& tip = tipObject.AddComponent<velmora::SkillTooltip>();
    auto& window = GameObject::Create("Window", &tipObject.transform());
    window.AddComponent<engine::RectTransform>();
    tip.Name = &GameObject::Create("Name", &window.transform()).AddComponent<engine::ui::Text>();
    tip.Description =
        &GameObject::Create("Line", &window.transform()).AddComponent<engine::ui::Text>();
    window.SetActive(false);
    tip.Window = &window;
    tip.isBuff = isBuff;
    return tip;
  }
  void PointAt(engine::Vector2 p) {
    // The move is only queued here; the frame that follows delivers it, so the effect can be
    // checked as soon as PointAt() returns.
    engine::Input::QueuePointerMove(p);
    engine().RunFrame();
  }

  GameObject* canvas = nullptr;
  velmora::Ptr<velmora::Skill> skill;
};

TEST_F(SkillTooltipTest, OverASkillButtonOrABuffIconItOpensWithTheSkillsLineFilledOnce) {
  velmora::SkillTooltip& button = Owner("Skill", {200, 100}, false);
  velmora::SkillTooltip& buff = Owner("Buff", {600, 600}, true);
  button.SetSkill(skill);
  // A copy, so that the stack set below and the later renaming each touch only one of the two
  // skills.
  auto buffSkill = std::make_shared<velmora::Skill>(*skill);
  buffSkill->stack = 1;
  buff.SetSkill(buffSkill);
  engine().Step(1);
  EXPECT_FALSE(button.Window->activeSelf());

  PointAt({200, 100});
  ASSERT_TRUE(button.Window->activeSelf());
  EXPECT_FALSE(buff.Window->activeSelf());
  EXPECT_EQ(button.Name->text, "Cleave");
  // Power 10 plus the hero's physical attack 5 makes 15.
  EXPECT_EQ(button.Description->text, "Cleave : 15.\n 30% chance success.")
      << "power and the hero's attack, with the chance";
  // The button holds this same skill, so the new name would appear on the second opening if the
  // texts were filled each time.
  skill->name = "Renamed";
  // Away from both owners: at 80 by 80 the button covers 160 to 240 across and 60 to 140 up, and
  // the buff 560 to 640 both ways.
  PointAt({900, 300});
  EXPECT_FALSE(button.Window->activeSelf()) << "the pointer left";
  PointAt({205, 95});
  EXPECT_EQ(button.Name->text, "Cleave") << "filled once, when first shown";

  // Opens the buff's tooltip after the button's was left open, so one frame has to close the first
  // and open the second.
  PointAt({600, 600});
  ASSERT_TRUE(buff.Window->activeSelf());
  EXPECT_FALSE(button.Window->activeSelf());
  // The buff has a stack of 1, but a damage line does not multiply by it: the value stays 15 and
  // does not become 30.
  EXPECT_EQ(buff.Description->text, "Cleave : 15") << "a buff's line has no chance";
}

TEST_F(SkillTooltipTest, AButtonWithoutASkillShowsNoTooltip) {
  velmora::SkillTooltip& button = Owner("Skill", {200, 100}, false);
  // The frame lets the component start without a skill; pointing at it afterwards must leave the
  // window hidden.
  engine().Step(1);
  PointAt({200, 100});
  EXPECT_FALSE(button.Window->activeSelf());
}

}  // namespace
