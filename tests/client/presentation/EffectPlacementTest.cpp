// How AssetsStorage hands a battle effect its figures: through the handlers SetPosition and
// SetTarget of the effect's components of those type names. This suite runs in its own program,
// which registers stand-ins under the names in place of the battle's real components, so it
// tests the hand-over whatever the battle registers elsewhere.
#include <gtest/gtest.h>

#include "client/presentation/AssetsStorage.h"
#include "engine/audio/AudioComponents.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/storage/Settings.h"
#include "engine/ui/UiComponents.h"
#include "engine/world/WorldComponents.h"

namespace velmora {
namespace {

// Stand-ins with the handlers of the battle's effect components, recording what they are given.
struct StandInEffectPosition : engine::Component {
  static std::string_view TypeName() { return "EffectPosition"; }
  static void Reflect(engine::TypeBuilder& t) {
    t.Method("SetPosition", &StandInEffectPosition::SetPosition);
  }
  void SetPosition(engine::GameObject* f) {
    placed = true;
    figure = f;
  }
  bool placed = false;
  engine::GameObject* figure = nullptr;
};

struct StandInMagicBall : engine::Component {
  static std::string_view TypeName() { return "MagicBall"; }
  static void Reflect(engine::TypeBuilder& t) {
    t.Method("SetTarget", &StandInMagicBall::SetTarget);
  }
  void SetTarget(engine::GameObject* t) {
    aimed = true;
    target = t;
  }
  bool aimed = false;
  engine::GameObject* target = nullptr;
};

class EffectPlacementTest : public ::testing::Test {
 protected:
  EffectPlacementTest() {
    engine::Settings::Clear();
    engine::ui::RegisterUiComponents();
    engine::world::RegisterWorldComponents();
    engine::audio::RegisterAudioComponents();
    engine::ComponentRegistry::Register<StandInEffectPosition>();
    engine::ComponentRegistry::Register<StandInMagicBall>();
    AssetsStorage::UnloadAll();
  }
  ~EffectPlacementTest() override { AssetsStorage::UnloadAll(); }

  engine::Engine engine;
};

TEST_F(EffectPlacementTest, EffectsArePlacedAgainstTheirSideAndFlyAtTheOther) {
  engine::GameObject& player = engine::GameObject::Create("PlayerSkin");
  engine::GameObject& enemy = engine::GameObject::Create("EnemySkin");
  struct Case {
    bool isPlayer;
    engine::GameObject* placedAt;
    engine::GameObject* aimedAt;
  } cases[] = {{true, &player, &enemy}, {false, &enemy, &player}};
  for (const auto& c : cases) {
    engine::GameObject* effect = AssetsStorage::GetEffect(15, c.isPlayer, nullptr);  // a missile
    ASSERT_NE(effect, nullptr);
    auto* position = effect->GetComponent<StandInEffectPosition>();
    auto* ball = effect->GetComponent<StandInMagicBall>();
    ASSERT_NE(position, nullptr);
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(position->figure, c.placedAt) << c.isPlayer;
    EXPECT_EQ(ball->target, c.aimedAt) << c.isPlayer;
  }
  // Without the figures the component is still asked, and reports the missing figure itself.
  engine::Object::Destroy(player);
  engine::Object::Destroy(enemy);
  engine.Advance(0.1);
  engine::GameObject* lone = AssetsStorage::GetEffect(14, true, nullptr);
  ASSERT_NE(lone, nullptr);
  auto* position = lone->GetComponent<StandInEffectPosition>();
  ASSERT_NE(position, nullptr);
  EXPECT_TRUE(position->placed);
  EXPECT_EQ(position->figure, nullptr);
  EXPECT_EQ(lone->GetComponent<StandInMagicBall>(), nullptr) << "effect 14 stays by its figure";
}

}  // namespace
}  // namespace velmora
