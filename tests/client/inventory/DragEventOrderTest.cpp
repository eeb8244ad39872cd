// The order of what a drag tells the cells, the panels above them and the drag listeners, played
// with the pointer on a small inventory screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameFixture.h"
#include "InventoryScene.h"
#include "client/core/MainController.h"
#include "client/inventory/DadItem.h"
#include "engine/core/Registry.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Input.h"
#include "engine/ui/UiSystem.h"

namespace {

using namespace velmora_test;

// One static list shared by the recorders and the drag listeners, so its order is the order of
// calls across both. It outlives a test case, which is why each case clears it before the drag.
std::vector<std::string>& Journal() {
  static std::vector<std::string> lines;
  return lines;
}

const char* Name(velmora::TriggerType t) {
  // Indexed by the numeric value of TriggerType, so the order here must match the enum and the
  // value must lie in 0 to 8. A new trigger type needs its name added at the same position.
  static const char* names[] = {"EmptyDrop",       "DragGroupRequest", "DropGroupRequest",
                                "DragCellRequest", "DropCellRequest",  "DragEnd",
                                "DropEnd",         "ItemAdded",        "ItemWillBeDestroyed"};
  return names[static_cast<int>(t)];
}

// Writes every drop-protocol call it receives, with the object it sits on.
class DadRecorder : public engine::Component {
 public:
  void OnDadGroupEvent(velmora::DadEventDescriptor& d) {
    Journal().push_back(std::string("group ") + Name(d.triggerType) + " @" + name());
  }
  void OnDadCellEvent(velmora::DadEventDescriptor& d) {
    Journal().push_back(std::string("cell ") + Name(d.triggerType) + " @" + name());
  }
  static void Reflect(engine::TypeBuilder& t) {
    t.Method("OnDadGroupEvent", &DadRecorder::OnDadGroupEvent);
    t.Method("OnDadCellEvent", &DadRecorder::OnDadCellEvent);
  }
};

// One drag: where it starts, where it is released, the full journal expected, and what the source
// cell holds at the end. shownInFromAfter follows Shown, so -1 means the view has left the cell.
struct DragCase {
  const char* name;
  std::string from;  // path of the cell whose view is dragged
  std::string to;    // path released over ("" = empty space)
  std::vector<std::string> expect;
  int shownInFromAfter;  // id shown in the source cell afterwards
};

class DragEventOrder : public InventoryTest, public ::testing::WithParamInterface<DragCase> {};

// Centre of the object's screen rectangle, used as a pointer position. A path that finds nothing,
// or an object without a RectTransform, yields the fixed point (5, 5) instead of a failure.
engine::Vector2 Centre(const std::string& path) {
  engine::GameObject* o = engine::GameObject::FindByPath(path);
  auto* rect = o ? dynamic_cast<engine::RectTransform*>(&o->transform()) : nullptr;
  return rect ? engine::ui::UiSystem::ScreenRect(*rect).center() : engine::Vector2{5, 5};
}

TEST_P(DragEventOrder, FollowsTheDropProtocol) {
  const DragCase& c = GetParam();
  // The recorder belongs to the tests, so RegisterGameComponents does not cover it and it is
  // registered here before it is added to objects.
  engine::ComponentRegistry::Register<DadRecorder>();
  content_.Write("scenes/Inventory.scene.json", InventorySceneJson(3, false));
  // Pointer input as the game delivers it.
  engine::render::Attach(engine(), /*withAudioDevice=*/false);
  Open("Inventory");
  // Recorders sit on two cells and on both panels above them. That shows how far each call
  // travels: the expected group calls appear on the cell, Grid and ViewportInventory, the cell
  // calls on the cell alone.
  for (const char* path : {"Canvas/ViewportInventory/Grid/0", "Canvas/ViewportInventory/Grid/1",
                           "Canvas/ViewportInventory/Grid", "Canvas/ViewportInventory"})
    if (auto* object = engine::GameObject::FindByPath(path)) object->AddComponent<DadRecorder>();
  ASSERT_TRUE(PutView(c.from, MakeItem(41, velmora::ItemType::HELMET)));
  // Both listeners are static subscriptions that would outlast this case, so their ids are kept
  // for Unsubscribe. They are added after the only ASSERT, so a failed set-up returns without
  // leaving one behind.
  const int start = velmora::DadItem::SubscribeDragStart(
      [](velmora::DadItem& v) { Journal().push_back("drag start " + v.name()); });
  const int end = velmora::DadItem::SubscribeDragEnd(
      [](velmora::DadItem& v) { Journal().push_back("drag end " + v.name()); });
  // Lets the new objects run a frame, then drops whatever the set-up wrote, so the journal holds
  // the drag alone.
  engine().Step(1);
  Journal().clear();

  const engine::Vector2 a = Centre(c.from);
  const engine::Vector2 b = c.to.empty() ? engine::Vector2{3, 3} : Centre(c.to);
  engine::Input::QueuePointerMove(a);
  engine::Input::QueuePointerButton(0, true);
  engine().Step(1);
  bool iconFollowed = true;
  // Out past the drag threshold, then to the release point (which may be the start).
  const engine::Vector2 detour{a.x, a.y + 45};
  // Steps 1 to 3 go from a to the detour and steps 4 to 6 from the detour to b, in thirds. For
  // example, i = 2 gives t = 2/3, which is a.y + 30, and i = 4 gives t = 1/3 of the way to b.
  for (int i = 1; i <= 6; ++i) {
    const engine::Vector2 p0 = i <= 3 ? a : detour, p1 = i <= 3 ? detour : b;
    const float t = static_cast<float>(i <= 3 ? i : i - 3) / 3;
    engine::Input::QueuePointerMove({p0.x + (p1.x - p0.x) * t, p0.y + (p1.y - p0.y) * t});
    engine().Step(1);
    // Accumulates over the six steps, so a single frame without the icon makes the final check
    // fail.
    iconFollowed &= static_cast<bool>(velmora::DadItem::icon);
  }
  engine::Input::QueuePointerButton(0, false);
  engine().Step(3);
  velmora::DadItem::Unsubscribe(start);
  velmora::DadItem::Unsubscribe(end);

  EXPECT_TRUE(iconFollowed) << "the floating icon exists for the whole drag";
  EXPECT_FALSE(velmora::DadItem::icon) << "the icon is gone after the drop";
  EXPECT_EQ(Journal(), c.expect);
  EXPECT_EQ(Shown(c.from), c.shownInFromAfter);
}

// In a successful move the group requests go up from the source and then from the target, before
// the cell requests; the end notices follow "drag end" in the same order. A release over nothing
// reports EmptyDrop on the source side only, after "drag end". Neither of the other two cases
// makes a request, and the view stays.
const DragCase kDrags[] = {
    {"OntoAnotherCell",
     BagPath(0),
     BagPath(1),
     {"drag start 41", "group DragGroupRequest @0", "group DragGroupRequest @Grid",
      "group DragGroupRequest @ViewportInventory", "group DropGroupRequest @1",
      "group DropGroupRequest @Grid", "group DropGroupRequest @ViewportInventory",
      "cell DragCellRequest @0", "cell DropCellRequest @1", "drag end 41", "group DragEnd @0",
      "group DragEnd @Grid", "group DragEnd @ViewportInventory", "group DropEnd @1",
      "group DropEnd @Grid", "group DropEnd @ViewportInventory"},
     -1},
    {"OntoNothingTheViewStays",
     BagPath(0),
     "",
     {"drag start 41", "drag end 41", "group EmptyDrop @0", "group EmptyDrop @Grid",
      "group EmptyDrop @ViewportInventory"},
     41},
    {"BackOntoItsOwnCellNothingIsAsked",
     BagPath(0),
     BagPath(0),
     {"drag start 41", "drag end 41"},
     41},
};

INSTANTIATE_TEST_SUITE_P(Cells, DragEventOrder, ::testing::ValuesIn(kDrags),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
