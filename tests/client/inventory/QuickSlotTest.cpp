// Quick slots and cooldowns on a small screen with a bag cell and two quick slots, on the
// virtual clock: the mask and the seconds of a cooling view, the countdown and its end, a linked
// copy made by a drag and removed by a drag out or by its source going away, the copy mirroring
// its source's count and cooldown, and taps and double clicks refused while the source cools.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ComponentOf.h"
#include "GameFixture.h"
#include "InventoryScene.h"
#include "client/inventory/ClickItem.h"
#include "client/inventory/CooldownItem.h"
#include "client/inventory/DadCell.h"
#include "client/inventory/DadItem.h"
#include "client/inventory/QuickCell.h"
#include "client/inventory/QuickItem.h"
#include "client/inventory/SortItem.h"
#include "client/inventory/StackItem.h"
#include "client/state/GameState.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Registry.h"
#include "engine/render/Renderer.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

namespace {

using namespace velmora_test;
using velmora::CooldownItem;
using velmora::QuickCell;
using velmora::QuickItem;

// One counter is shared by every UseCounter and outlives each test, which is why SetUp puts it
// back to 0.
int& Uses() {
  static int n = 0;
  return n;
}

// Counts the uses that reach the screen (what the battle screen turns into a drink).
class UseCounter : public engine::Component {
 public:
  void OnItemUse(velmora::DadItem*) { ++Uses(); }
  // The method is registered under its name; no test calls it directly, so a count above 0 shows
  // that a use travelled through the item's own code.
  static void Reflect(engine::TypeBuilder& t) { t.Method("OnItemUse", &UseCounter::OnItemUse); }
};

// The copy stretches over its whole slot (anchors 0 to 1, no extra size), so a tap at its centre
// hits it. Mask, Seconds and Count start inactive, which lets the tests see them switched on. Note
// that stackObject refers to the Count object while stackText refers to the Text on it.
constexpr const char* kQuickItemPrefab = R"({"object": {
  "name": "QuickItem", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
  "components": [{"type": "Image", "id": "img", "fields": {"raycastTarget": true}},
                 {"type": "DadItem"},
                 {"type": "QuickItem", "fields": {"cooldownMask": {"ref": "mask"},
                   "cooldownText": {"ref": "secs"}, "stackObject": {"ref": "count"},
                   "stackText": {"ref": "countText"}, "myImage": {"ref": "img"}}}],
  "children": [
    {"name": "Mask", "active": false, "rect": {"sizeDelta": [50, 50]},
     "components": [{"type": "Image", "id": "mask", "fields": {"type": "Filled"}}]},
    {"name": "Seconds", "active": false, "rect": {"sizeDelta": [50, 50]},
     "components": [{"type": "Text", "id": "secs"}]},
    {"name": "Count", "id": "count", "active": false, "rect": {"sizeDelta": [20, 20]},
     "components": [{"type": "Text", "id": "countText"}]}]}})";

// The Frame child is there before any copy arrives, so an empty slot is not one without children.
std::string SlotJson(const std::string& name, float x) {
  return R"({"name": ")" + name + R"(", "rect": {"sizeDelta": [60, 60], "anchoredPosition": [)" +
         std::to_string(x) +
         R"(, -200]}, "components": [{"type": "Image"}, {"type": "DadCell"}, {"type": "QuickCell"}],
          "children": [{"name": "Frame", "rect": {"sizeDelta": [60, 60]}}]})";
}

// Unlike the shorter overload, this one gives the slot an id equal to its name, which the
// references in QuickSlotMemory need. The extra text is pasted straight after the last component,
// so it must be empty or begin with a comma.
std::string SlotJson(const std::string& name, float x, const std::string& extra) {
  return R"({"name": ")" + name + R"(", "id": ")" + name +
         R"(", "rect": {"sizeDelta": [60, 60], "anchoredPosition": [)" + std::to_string(x) +
         R"(, -200]}, "components": [{"type": "Image"}, {"type": "DadCell"}, {"type": "QuickCell"})" +
         extra + R"(], "children": [{"name": "Frame", "rect": {"sizeDelta": [60, 60]}}]})";
}

// The inventory screen's row: two slots (the second admits only potions and elixirs) that
// remember what they hold.
std::string RememberingSceneJson() {
  // The order of the slots array is the order of the ids in the saved row, Slot0 first. The bag
  // reference names the whole Bag object, not a cell, so its cells can be emptied and refilled
  // while the reference stays good. Slot0 gets no filter; Slot1 gets its SortCell through the
  // extra text.
  return R"({"objects": [{"name": "Canvas", "rect": {"sizeDelta": [1280, 720]},
    "components": [{"type": "Canvas"}], "children": [
      {"name": "Bag", "id": "bag", "rect": {"sizeDelta": [400, 100], "anchoredPosition": [0, 200]},
       "children": [)" +
         CellJson("0", "InventoryCell", -100, 0, false) + ", " +
         CellJson("1", "InventoryCell", 100, 0, false) + R"(]},
      {"name": "Bar", "rect": {"sizeDelta": [400, 100], "anchoredPosition": [0, 0]},
       "components": [{"type": "QuickSlotMemory", "fields": {
         "slots": [{"ref": "Slot0"}, {"ref": "Slot1"}], "bag": {"ref": "bag"}}}],
       "children": [)" +
         SlotJson("Slot0", -100, "") + ", " +
         SlotJson("Slot1", 100,
                  R"(, {"type": "SortCell", "fields": {"allowedItemTypes": ["CONSUMABLE"]}})") +
         R"(]}]}]})";
}

// UseCounter sits on the Canvas, above both the bag and the bar. Away is an image without a cell,
// a place to drop a copy outside the bar.
std::string SceneJson() {
  return R"({"objects": [{"name": "Canvas", "rect": {"sizeDelta": [1280, 720]},
    "components": [{"type": "Canvas"}, {"type": "UseCounter"}], "children": [
      {"name": "Bag", "rect": {"sizeDelta": [400, 100], "anchoredPosition": [0, 200]},
       "children": [)" +
         CellJson("0", "Untagged", 0, 0, false) + R"(]},
      {"name": "Bar", "rect": {"sizeDelta": [400, 100], "anchoredPosition": [0, 0]}, "children": [)" +
         SlotJson("Slot0", -100) + ", " + SlotJson("Slot1", 100) + R"(]},
      {"name": "Away", "rect": {"sizeDelta": [100, 100], "anchoredPosition": [500, 300]},
       "components": [{"type": "Image"}]}]}]})";
}

// Every test starts with item 3001 in the bag: a stack of 2 with a five-second cooldown that is
// not running. Tests change that state through source and cooldown and read the result from the
// slots.
class QuickSlots : public InventoryTest {
 protected:
  void SetUp() override {
    InventoryTest::SetUp();
    // The type has to be registered before Open, because the scene text names UseCounter as a
    // component. The prefab and the scene are written before Open for the same reason.
    engine::ComponentRegistry::Register<UseCounter>();
    Uses() = 0;
    content_.Write("prefabs/QuickItem.prefab.json", kQuickItemPrefab);
    content_.Write("scenes/Battle.scene.json", SceneJson());
    engine::render::Attach(engine(), /*withAudioDevice=*/false);
    Open("Battle");
    auto item = MakeItem(3001, velmora::ItemType::CONSUMABLE);
    item->count = 2;
    source = PutView("Canvas/Bag/0", item);
    // A fatal failure in SetUp makes the test body be skipped, so the tests can use source without
    // checking it again.
    ASSERT_TRUE(source);
    engine::GameObject& o = source->gameObject();
    o.AddComponent<velmora::ClickItem>();
    velmora_test::ComponentOf<velmora::StackItem>(*source).SetStack(2);
    cooldown = &o.AddComponent<CooldownItem>();
    cooldown->cooldown = 5;
    engine::GameObject& mask = engine::GameObject::Create("Mask", &o.transform());
    mask.AddComponent<engine::RectTransform>();
    // The view's mask and seconds are built by hand and handed to the cooldown; the linked copy
    // has its own pair from the prefab. Both pairs are checked separately.
    cooldown->cooldownMask = &mask.AddComponent<engine::ui::Image>();
    engine::GameObject& secs = engine::GameObject::Create("Seconds", &o.transform());
    secs.AddComponent<engine::RectTransform>();
    cooldown->cooldownText = &secs.AddComponent<engine::ui::Text>();
    // Both start hidden, so a test that finds the mask active knows StartCooldown showed it.
    mask.SetActive(false);
    secs.SetActive(false);
    // One frame lets the new components start before the test body acts on them.
    engine().Step(1);
  }

  // A missing object gives the point {3, 3}, so a wrong path does not stop the gesture, it only
  // sends it elsewhere.
  static engine::Vector2 Centre(const std::string& path) {
    engine::GameObject* o = engine::GameObject::FindByPath(path);
    auto* rect = o ? dynamic_cast<engine::RectTransform*>(&o->transform()) : nullptr;
    return rect ? engine::ui::UiSystem::ScreenRect(*rect).center() : engine::Vector2{3, 3};
  }
  // A pointer drag from the centre of one object to the centre of another.
  void Drag(const std::string& from, const std::string& to) {
    const engine::Vector2 a = Centre(from), b = Centre(to);
    engine::Input::QueuePointerMove(a);
    engine::Input::QueuePointerButton(0, true);
    engine().Step(1);
    for (int i = 1; i <= 6; ++i) {
      const float t = static_cast<float>(i) / 6;
      // The path runs 40 units off the straight line in y. At i = 6 it is therefore at b.y + 40,
      // not on the target, and the separate move to b below is what puts the pointer there before
      // the release.
      engine::Input::QueuePointerMove({a.x + (b.x - a.x) * t, a.y + 40 + (b.y - a.y) * t});
      engine().Step(1);
    }
    engine::Input::QueuePointerMove(b);
    engine().Step(1);
    engine::Input::QueuePointerButton(0, false);
    // The extra frames let the drop and whatever it triggers finish before the caller looks at the
    // slots.
    engine().Step(3);
  }
  // Press and release happen at one point in consecutive frames, with no movement between them, so
  // the gesture is a click and not a drag.
  void Tap(const std::string& path) {
    engine::Input::QueuePointerMove(Centre(path));
    engine::Input::QueuePointerButton(0, true);
    engine().Step(1);
    engine::Input::QueuePointerButton(0, false);
    engine().Step(1);
  }
  // Gives null when the slot or its QuickCell is missing, so tests assert the result before using
  // it.
  static QuickCell* Slot(int i) {
    engine::GameObject* o = engine::GameObject::FindByPath("Canvas/Bar/Slot" + std::to_string(i));
    return o ? o->GetComponent<QuickCell>() : nullptr;
  }
  // A missing label reads "(none)", which cannot be confused with a label that is merely empty.
  static std::string Label(const engine::Ref<engine::ui::Text>& text) {
    return text ? text->text : "(none)";
  }

  // Both point into the Battle scene and own nothing. Tests that remove the bag view or open
  // another scene do not touch them afterwards.
  velmora::DadItem* source = nullptr;
  CooldownItem* cooldown = nullptr;
};

// The two figures are static functions of their arguments, so no scene or clock is needed.
TEST(CooldownFigures, MaskAndSecondsFollowTheTimeLeft) {
  const struct {
    float cooldown, timeLeft, fill;
    int seconds;
  } cases[] = {
      {5, 4.2f, 0.84f, 5},     {5, 5, 1, 5}, {5, 4, 0.8f, 4}, {5, 0.01f, 0.002f, 1},
      {20, 19.5f, 0.975f, 20}, {5, 0, 0, 0},
  };
  // The mask is the share of time left, 4.2 / 5 = 0.84. The seconds are rounded up: 4.2 shows 5,
  // an exact 4 shows 4, and 0.01 still shows 1, so 0 appears only when the cooldown is over.
  for (const auto& c : cases) {
    EXPECT_NEAR(CooldownItem::MaskFill(c.cooldown, c.timeLeft), c.fill, 1e-4)
        << c.cooldown << " s with " << c.timeLeft << " left";
    EXPECT_EQ(CooldownItem::SecondsLeft(c.timeLeft), c.seconds) << c.timeLeft << " left";
  }
  // A length of 0 would be a division by zero in the share, so it has to give 0 by a separate
  // rule.
  EXPECT_EQ(CooldownItem::MaskFill(0, 0), 0) << "no cooldown, no mask";
}

TEST_F(QuickSlots, ACooldownCountsDownOnTheGameClockAndHidesItsMaskAtTheEnd) {
  cooldown->StartCooldown();
  EXPECT_TRUE(cooldown->cooldownMask->gameObject().activeSelf());
  EXPECT_EQ(Label(cooldown->cooldownText), "5");
  // 5 - 0.8 leaves 4.2 seconds; the tolerances allow for the clock moving in whole frames.
  engine().Advance(0.8);
  EXPECT_NEAR(cooldown->timeLeft, 4.2f, 0.05f);
  EXPECT_EQ(Label(cooldown->cooldownText), "5");
  EXPECT_NEAR(cooldown->cooldownMask->fillAmount, 0.84f, 0.01f);
  // Started again half-way: one countdown, from the full length.
  engine().Advance(2.0);
  // About 2.2 seconds are left at this point. The restart sets 5 again, and one second later 4
  // must remain; two countdowns running together would leave 3.
  cooldown->StartCooldown();
  engine().Advance(1.0);
  EXPECT_NEAR(cooldown->timeLeft, 4.0f, 0.05f) << "a restart does not run two countdowns";
  // Slightly more than the remaining 4 seconds, so the end is passed, yet timeLeft must be exactly
  // 0 and not negative.
  engine().Advance(4.1);
  EXPECT_EQ(cooldown->timeLeft, 0);
  EXPECT_FALSE(cooldown->cooldownMask->gameObject().activeSelf());
  EXPECT_FALSE(cooldown->cooldownText->gameObject().activeSelf());
}

TEST_F(QuickSlots, AViewStartingWithTimeLeftResumesItsCountdown) {
  engine::GameObject& o = engine::GameObject::Create("Resumed");
  auto& resumed = o.AddComponent<CooldownItem>();
  resumed.cooldown = 10;
  // Set before the first frame, because the countdown is picked up when the component starts.
  // StartCooldown is never called, and no mask or label is assigned, so the countdown must also
  // run without them.
  resumed.timeLeft = 3;
  engine().Step(1);  // Start
  engine().Advance(1.0);
  EXPECT_NEAR(resumed.timeLeft, 2.0f, 0.05f);
  engine().Advance(2.1);
  EXPECT_EQ(resumed.timeLeft, 0);
}

TEST_F(QuickSlots, DraggingOntoASlotMakesALinkedCopyAndTheViewStaysInTheBag) {
  Drag("Canvas/Bag/0/3001", "Canvas/Bar/Slot0");
  ASSERT_TRUE(Slot(0) && Slot(1));
  QuickItem* copy = Slot(0)->GetQuickItem();
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->name(), "3001");
  // The link is to the very component on the bag view, not to an equal item.
  EXPECT_EQ(copy->itemSource.get(), source->GetComponent<velmora::ClickItem>());
  EXPECT_EQ(Shown("Canvas/Bag/0"), 3001) << "the source did not move";
  engine().Step(1);
  EXPECT_EQ(copy->myState, QuickItem::MyState::Active);
  EXPECT_EQ(Label(copy->stackText), "2");
  EXPECT_TRUE(copy->stackObject->activeSelf()) << "a count above 1 is shown";

  // The copy follows its source: the count, then the cooldown.
  velmora_test::ComponentOf<velmora::StackItem>(*source).SetStack(1);
  cooldown->StartCooldown();
  engine().Advance(0.8);
  EXPECT_FALSE(copy->stackObject->activeSelf()) << "a count of 1 is hidden";
  EXPECT_EQ(copy->myState, QuickItem::MyState::Cooldown);
  EXPECT_EQ(Label(copy->cooldownText), "5");
  EXPECT_NEAR(copy->cooldownMask->fillAmount, 0.84f, 0.01f);
  // 0.8 + 4.5 = 5.3 seconds in all, past the five-second cooldown.
  engine().Advance(4.5);
  EXPECT_EQ(copy->myState, QuickItem::MyState::Active);
  EXPECT_FALSE(copy->cooldownMask->gameObject().activeSelf());

  // A copy dragged onto the other slot links to the same source.
  Drag("Canvas/Bar/Slot0/3001", "Canvas/Bar/Slot1");
  ASSERT_TRUE(Slot(1)->GetQuickItem());  // both slots checked above
  EXPECT_EQ(Slot(1)->GetQuickItem()->itemSource.get(), source->GetComponent<velmora::ClickItem>());
}

TEST_F(QuickSlots, ACopyDraggedOutOfTheBarRemovesItself) {
  Drag("Canvas/Bag/0/3001", "Canvas/Bar/Slot0");
  ASSERT_TRUE(Slot(0) && Slot(0)->GetQuickItem());
  Drag("Canvas/Bar/Slot0/3001", "Canvas/Away");
  engine().Step(1);
  EXPECT_FALSE(Slot(0)->GetQuickItem());
  EXPECT_EQ(Shown("Canvas/Bar/Slot0"), -1);
  EXPECT_EQ(Shown("Canvas/Bag/0"), 3001) << "the source stays";
}

TEST_F(QuickSlots, ADestroyedSourceTakesItsCopyAwayOnTheNextFrame) {
  // The copy is made directly, without a drag, so this test depends only on how the link ends.
  ASSERT_TRUE(Slot(0) && Slot(0)->CreateQuickItem(source));
  engine().Step(1);
  ASSERT_TRUE(Slot(0)->GetQuickItem());
  velmora::DadCell* bag = Cell("Canvas/Bag/0");
  ASSERT_TRUE(bag);
  // Removing the view sends the slot nothing from the test; the copy has to notice the lost source
  // by itself. The source pointer must not be used after this.
  bag->RemoveItem();
  engine().Step(2);
  EXPECT_FALSE(Slot(0)->GetQuickItem());
  EXPECT_EQ(Shown("Canvas/Bar/Slot0"), -1);
}

TEST_F(QuickSlots, TapsAndDoubleClicksUseTheItemOnlyWhenItIsNotCooling) {
  ASSERT_TRUE(Slot(0) && Slot(0)->CreateQuickItem(source));
  engine().Step(2);
  Tap("Canvas/Bar/Slot0/3001");
  EXPECT_EQ(Uses(), 1) << "a tap uses the source";
  cooldown->StartCooldown();
  // The copy needs a frame to take over the cooldown from its source before the tap.
  engine().Step(1);
  Tap("Canvas/Bar/Slot0/3001");
  EXPECT_EQ(Uses(), 1) << "refused while cooling";
  // UseItem goes to the bag view directly and bypasses the copy, so the refusal has to hold in the
  // source too, not only in the slot.
  velmora_test::ComponentOf<velmora::ClickItem>(*source).UseItem();
  EXPECT_EQ(Uses(), 1) << "a double click is refused too";
  engine().Advance(5.1);
  Tap("Canvas/Bar/Slot0/3001");
  EXPECT_EQ(Uses(), 2) << "used again once the cooldown is over";
}

TEST_F(QuickSlots, OnTheInventoryScreenALinkedCopyLeavesTheItemWhereItIs) {
  // The same layout is stored under another scene name, since the rule tested here concerns the
  // screen called Inventory.
  content_.Write("scenes/Inventory.scene.json", SceneJson());
  Open("Inventory");
  auto record = MakeItem(3002, velmora::ItemType::CONSUMABLE);
  record->inventorycell = 0;
  // The record is listed in the inventory as well as shown, so a mistaken move would have a real
  // record to change.
  velmora::state::InventoryController::inventory.emplace();
  velmora::state::InventoryController::inventory->push_back(record);
  velmora::DadItem* view = PutView("Canvas/Bag/0", record);
  ASSERT_TRUE(view);
  view->gameObject().AddComponent<velmora::ClickItem>();
  ASSERT_TRUE(Slot(0) && Slot(0)->CreateQuickItem(view));
  EXPECT_EQ(record->inventorycell, 0) << "placing the copy is not a move of the item";
  EXPECT_FALSE(record->equipped);
}

// Slots are compared by template (base_item_id), because the ids of single items change when the
// bag is rebuilt.
class RememberedSlots : public InventoryTest {
 protected:
  velmora::DadItem* Put(int cell, int id, std::int64_t templateId, velmora::ItemType type) {
    auto item = MakeItem(id, type);
    item->base_item_id = templateId;
    velmora::DadItem* view = PutView("Canvas/Bag/" + std::to_string(cell), item);
    // The ClickItem is added because a copy's itemSource is a ClickItem; without it there would be
    // nothing to link to.
    if (view) view->gameObject().AddComponent<velmora::ClickItem>();
    return view;
  }
  static QuickCell* Slot(int i) {
    engine::GameObject* o = engine::GameObject::FindByPath("Canvas/Bar/Slot" + std::to_string(i));
    return o ? o->GetComponent<QuickCell>() : nullptr;
  }
  // Follows slot, copy, source and view to the template id. A break anywhere along the way gives
  // 0, so 0 means that nothing is linked, whichever step is missing.
  static std::int64_t Linked(int i) {
    QuickCell* slot = Slot(i);
    QuickItem* quick = slot ? slot->GetQuickItem() : nullptr;
    velmora::ClickItem* source = quick ? quick->itemSource.get() : nullptr;
    auto* view = source ? source->GetComponent<velmora::DadItem>() : nullptr;
    return view && view->item ? view->item->base_item_id : 0;
  }
};

TEST_F(RememberedSlots, TheRowIsKeptInThePreferenceAndRelinkedToTheRebuiltBag) {
  // Written before the scene opens, so the row exists when QuickSlotMemory starts. The empty part
  // before the comma stands for an empty first slot. The bag is filled only after Open, so linking
  // has to wait for the views.
  engine::PlayerPrefs::SetString("QuickSlots", ",3101");
  content_.Write("scenes/Inventory.scene.json", RememberingSceneJson());
  content_.Write("prefabs/QuickItem.prefab.json", kQuickItemPrefab);
  Open("Inventory");
  Put(0, 1000001, 3001, velmora::ItemType::CONSUMABLE);
  Put(1, 1000002, 3101, velmora::ItemType::CONSUMABLE);
  engine().Step(2);
  EXPECT_EQ(Linked(0), 0) << "the first slot was remembered empty";
  EXPECT_EQ(Linked(1), 3101);

  // The player fills the first slot; the row is remembered.
  velmora::DadCell* first = velmora_test::Cell("Canvas/Bag/0");
  ASSERT_TRUE(first && Slot(0) && Slot(0)->CreateQuickItem(first->GetDadItem()));
  engine().Step(1);
  EXPECT_EQ(engine::PlayerPrefs::GetString("QuickSlots"), "3001,3101");

  // The bag is rebuilt (new views, new ids): the slots follow the templates, and the row stays.
  for (const char* cell : {"Canvas/Bag/0", "Canvas/Bag/1"})
    if (velmora::DadCell* c = velmora_test::Cell(cell)) c->RemoveItem();
  // The two templates trade cells and get new ids. Relinking by cell would swap the slots and
  // relinking by id would find nothing; only the template gives 3001 and 3101 again.
  Put(0, 1000007, 3101, velmora::ItemType::CONSUMABLE);
  Put(1, 1000008, 3001, velmora::ItemType::CONSUMABLE);
  auto* relink = engine::GameObject::FindByPath("Canvas/Bar");
  ASSERT_TRUE(relink);
  auto* memory = relink->GetComponent<velmora::QuickSlotMemory>();
  ASSERT_TRUE(memory);
  // No frame runs between emptying the bag and this call, so the slots are relinked before the
  // next frame could treat their sources as gone.
  memory->Relink();
  engine().Step(2);
  EXPECT_EQ(Linked(0), 3001);
  EXPECT_EQ(Linked(1), 3101);
  EXPECT_EQ(engine::PlayerPrefs::GetString("QuickSlots"), "3001,3101");
}

TEST_F(RememberedSlots, ASlotThatAdmitsOnlyPotionsRefusesASword) {
  content_.Write("scenes/Inventory.scene.json", RememberingSceneJson());
  content_.Write("prefabs/QuickItem.prefab.json", kQuickItemPrefab);
  engine::render::Attach(engine(), /*withAudioDevice=*/false);
  Open("Inventory");
  velmora::DadItem* sword = Put(0, 1000003, 1002, velmora::ItemType::RIGHT_HAND);
  ASSERT_TRUE(sword);
  // The slot's filter names types as text, and this is the text of the item it is held against.
  sword->gameObject().AddComponent<velmora::SortItem>().itemType = "RIGHT_HAND";
  engine().Step(2);
  velmora::DadCell* slot1 = velmora_test::Cell("Canvas/Bar/Slot1");
  ASSERT_TRUE(slot1 && Slot(1));
  velmora::DadEventDescriptor drop;
  drop.triggerType = velmora::TriggerType::DropEnd;
  drop.sourceCell = velmora_test::Cell("Canvas/Bag/0");
  drop.destinationCell = slot1;
  // The finished drop is handed straight to the slot, so the outcome rests on the slot's own check
  // and not on pointer handling.
  Slot(1)->OnDadGroupEvent(drop);
  EXPECT_EQ(Linked(1), 0) << "refused by the slot's filter";
  // The same sword and source cell, only another destination: the difference in outcome comes from
  // the filter alone.
  drop.destinationCell = velmora_test::Cell("Canvas/Bar/Slot0");
  Slot(0)->OnDadGroupEvent(drop);
  EXPECT_EQ(Linked(0), 1002) << "a slot without a filter takes anything";
}

TEST_F(RememberedSlots, ASlotsKeyPutsTheSelectedItemThereWhenTheSlotAdmitsIt) {
  content_.Write("scenes/Inventory.scene.json", RememberingSceneJson());
  content_.Write("prefabs/QuickItem.prefab.json", kQuickItemPrefab);
  engine::render::Attach(engine(), /*withAudioDevice=*/false);
  Open("Inventory");
  velmora::DadItem* draught = Put(0, 1000004, 3001, velmora::ItemType::CONSUMABLE);
  velmora::DadItem* sword = Put(1, 1000005, 1002, velmora::ItemType::RIGHT_HAND);
  ASSERT_TRUE(draught && sword);
  sword->gameObject().AddComponent<velmora::SortItem>().itemType = "RIGHT_HAND";
  draught->gameObject().AddComponent<velmora::SortItem>().itemType = "CONSUMABLE";
  engine().Step(2);
  auto& events = engine::ui::EventSystem::current();
  events.SetSelectedGameObject(&sword->gameObject());
  // Typed text x addresses the second slot and z the first. The upper-case X below must work as
  // well.
  engine::Input::QueueText("x");
  engine().Step(2);
  EXPECT_EQ(Linked(1), 0) << "the second slot takes only potions and elixirs";
  events.SetSelectedGameObject(&draught->gameObject());
  engine::Input::QueueText("X");
  engine().Step(2);
  EXPECT_EQ(Linked(1), 3001);
  // The draught is still selected, so it goes into the first slot too; one template may fill both
  // slots, and the saved row then lists it twice.
  engine::Input::QueueText("z");
  engine().Step(2);
  EXPECT_EQ(Linked(0), 3001) << "the first slot takes anything";
  EXPECT_EQ(engine::PlayerPrefs::GetString("QuickSlots"), "3001,3001");
}

}  // namespace
