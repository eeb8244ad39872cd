// A hunting location's drop list: one panel per monster with drops, in the server's order (not
// by id), the money drop in its two labels and one tile per item or consumable.
#include <gtest/gtest.h>

#include "GameFixture.h"
#include "client/app/GameComponents.h"
#include "client/world/DropNpcPanel.h"
#include "client/world/DropScriptLocation.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"

namespace {

using namespace velmora_test;
using velmora::Drop;
using velmora::DropType;

class DropList : public GameTest {
 protected:
  void RegisterComponents() override { velmora::RegisterGameComponents(); }
};

// chance is in percent, so 12.5 is shown as "12.5%". With item left at 0 the drop has no Item at
// all, as for the money drop below.
velmora::Ptr<Drop> MakeDrop(DropType type, double chance, int max, std::int64_t item = 0) {
  auto d = std::make_shared<Drop>();
  d->type = type;
  d->drop_chance = chance;
  d->max_count = max;
  if (item) {
    d->item = std::make_shared<velmora::Item>();
    d->item->id = item;
  }
  return d;
}

TEST_F(DropList, PanelsFollowTheServersOrderAndShowMoneyAndTiles) {
  Open("World");
  engine::GameObject& list = engine::GameObject::Create("Drops");
  auto& script = list.AddComponent<velmora::DropScriptLocation>();
  velmora::DropsByMonster answer(std::in_place);
  // The monsters come as 9, 3, 5 so that sorting by id, which would put 5 before 9, shows up as a
  // wrong order. Monster 3 has a list without drops and must get no panel.
  answer->emplace_back(
      9, velmora::List<velmora::Ptr<Drop>>(std::vector<velmora::Ptr<Drop>>{
             MakeDrop(DropType::GOLD, 12.5, 50), MakeDrop(DropType::ITEM, 4, 1, 1003)}));
  answer->emplace_back(3, velmora::List<velmora::Ptr<Drop>>(std::vector<velmora::Ptr<Drop>>{}));
  answer->emplace_back(5, velmora::List<velmora::Ptr<Drop>>(std::vector<velmora::Ptr<Drop>>{
                              MakeDrop(DropType::ITEM, 0.5, 1, 1601)}));
  // The money labels of a panel come from its template.
  engine::GameObject& tmpl = engine::GameObject::Create("PanelTemplate");
  // The template stands outside Drops, so the walk over the list's children below meets the panels
  // made from it and not the template itself.
  tmpl.SetActive(false);
  auto& tp = tmpl.AddComponent<velmora::DropNpcPanel>();
  engine::GameObject& count = engine::GameObject::Create("GoldCount", &tmpl.transform());
  engine::GameObject& chance = engine::GameObject::Create("GoldChance", &tmpl.transform());
  tp.GoldCount = &count.AddComponent<engine::ui::Text>();
  tp.GoldChance = &chance.AddComponent<engine::ui::Text>();
  // The holder is a child of the template, so a panel made from it has its own: the item tile of
  // monster 9 is found at Drops/9/Tiles/1003.
  engine::GameObject& tiles = engine::GameObject::Create("Tiles", &tmpl.transform());
  tp.DropItemsContent = &tiles;
  script.NpcPanelTemplate = &tmpl;
  script.ShowDrops(answer);
  engine().Step(1);

  std::vector<std::string> names;
  for (auto* child : list.transform().children())
    if (child && child->GetComponent<velmora::DropNpcPanel>()) names.push_back(child->name());
  EXPECT_EQ(names, (std::vector<std::string>{"9", "5"})) << "server order; no panel for 3";
  auto* first = engine::GameObject::Find("Drops/9");
  // A failed ASSERT leaves the test at once, which keeps the lines after it from following a null
  // pointer; a failed EXPECT would carry on.
  ASSERT_NE(first, nullptr);
  auto* panel = first->GetComponent<velmora::DropNpcPanel>();
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(panel->GoldCount && panel->GoldChance);
  EXPECT_EQ(panel->GoldCount->text, "50");
  EXPECT_EQ(panel->GoldChance->text, "12.5%");
  EXPECT_NE(engine::GameObject::Find("Drops/9/Tiles/1003"), nullptr) << "item tile named by id";
  EXPECT_EQ(velmora::DropChanceText(0.5), "0.5%");

  // Opened again: the old panels go.
  velmora::DropsByMonster none(std::in_place);
  // An answer that is present but holds no monsters still clears the list: panel 9 is looked for
  // one frame after the call and must be gone.
  script.ShowDrops(none);
  engine().Step(1);
  EXPECT_EQ(engine::GameObject::Find("Drops/9"), nullptr);
}

}  // namespace
