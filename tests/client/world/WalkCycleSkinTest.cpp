// The hero on the world map wears the hero's look: its walk frames are the look's, they change
// when the pushed hero's avatarId changes, and a look without walk frames keeps the last figure.
#include <gtest/gtest.h>

#include <string>

#include "GameFixture.h"
#include "client/core/MainController.h"
#include "client/world/WalkCycle.h"
#include "engine/core/GameObject.h"
#include "engine/world/Animator.h"
#include "engine/world/SpriteRenderer.h"

namespace {

using engine::GameObject;

class WalkCycleSkinTest : public velmora_test::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    hero = std::make_shared<velmora::VelmoraCharacter>();
    hero->avatarId = 2;
    velmora::MainController::character = hero;
    auto& player = GameObject::Create("Player");
    sprite = &player.AddComponent<engine::world::SpriteRenderer>();
    player.AddComponent<engine::world::Animator>();
    walk = &player.AddComponent<velmora::WalkCycle>();
  }
  std::string Shown() const { return sprite->sprite ? sprite->sprite->id : "(none)"; }

  velmora::Ptr<velmora::VelmoraCharacter> hero;
  engine::world::SpriteRenderer* sprite = nullptr;
  velmora::WalkCycle* walk = nullptr;
};

TEST_F(WalkCycleSkinTest, TheMapFigureFollowsThePushedLook) {
  walk->followSkin = true;
  engine().Step(1);
  EXPECT_NE(Shown().find("Skins/Walk2_down_0"), std::string::npos) << Shown();
  hero->avatarId = 7;  // the realm pushed a new look
  engine().Step(1);
  EXPECT_NE(Shown().find("Skins/Walk7_down_0"), std::string::npos) << Shown();
  const auto mark = LogMark();
  hero->avatarId = 4040;  // no walk frames drawn for it
  engine().Step(2);
  EXPECT_NE(Shown().find("Skins/Walk7_down_0"), std::string::npos) << "keeps the last figure";
  EXPECT_TRUE(Logged(mark, "has no walk frames"));
}

TEST_F(WalkCycleSkinTest, WithoutFollowingTheSceneSheetStays) {
  engine().Step(2);
  EXPECT_EQ(Shown().find("Skins/"), std::string::npos) << Shown();
}

}  // namespace
