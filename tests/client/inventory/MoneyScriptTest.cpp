// The money labels follow the hero record: what a push writes into it shows on the next frame,
// and without a hero the labels are left alone.
#include <gtest/gtest.h>

#include "InventoryScene.h"
#include "client/inventory/MoneyScript.h"
#include "client/state/GameState.h"

namespace {

using namespace velmora_test;

class MoneyLabels : public InventoryTest {};

TEST_F(MoneyLabels, ShowTheHerosGoldAndCrystalsAndFollowEveryChange) {
  content_.Write("scenes/Money.scene.json", R"({"objects": [
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Gold", "components": [{"type": "Text", "fields": {"text": "-"}}, {"type": "MoneyScript"}]},
      {"name": "Crystals", "components": [{"type": "Text", "fields": {"text": "-"}}, {"type": "CrystalsScript"}]}
    ]}]})");
  velmora::state::MainController::character = nullptr;
  Open("Money");
  engine().Step(2);
  auto label = [](const char* name) -> std::string {
    auto* o = engine::GameObject::Find(name);
    auto* t = o ? o->GetComponent<engine::ui::Text>() : nullptr;
    return t ? t->text : "(missing)";
  };
  EXPECT_EQ(label("Gold"), "-") << "no hero yet: untouched";
  EXPECT_EQ(label("Crystals"), "-");
  EXPECT_NE(velmora::CrystalsScript::instance, nullptr);

  auto hero = std::make_shared<velmora::VelmoraCharacter>();
  hero->goldCount = 150;
  hero->crystals = 10;
  velmora::state::MainController::character = hero;
  engine().Step(1);
  EXPECT_EQ(label("Gold"), "150");
  EXPECT_EQ(label("Crystals"), "10");

  hero->goldCount = 135;  // a purchase, as the pushed hero says
  engine().Step(1);
  EXPECT_EQ(label("Gold"), "135");
}

}  // namespace
