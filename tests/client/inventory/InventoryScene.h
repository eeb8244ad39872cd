/*
 * Builds the inventory screen used by the cell tests as scene JSON and gives them helpers to fill
 * and read it. A test writes InventorySceneJson to its content, opens the scene, and places items
 * with MakeItem and PutView or lets the controller build them. Shown and MessageShown then report
 * the result. The helpers find objects by path, so the names in the JSON and those in BagPath,
 * WornPath and MessageShown must stay in step.
 */
#pragma once
// A small inventory screen for the cell tests: a bag of `bagCells` cells under
// "ViewportInventory", the eleven worn slots as the third child of "Equipments", a trash cell and
// a message window, all on one canvas. Item views are added by the tests.
#include <string>

#include "GameFixture.h"
#include "client/app/GameComponents.h"
#include "client/core/SystemMessage.h"
#include "client/inventory/DadCell.h"
#include "client/inventory/DadItem.h"
#include "client/inventory/SortItem.h"
#include "client/inventory/StackItem.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "protocol/Enums.h"
#include "protocol/Records.h"

namespace velmora_test {

// The inventory suites load scenes naming the game's components.
class InventoryTest : public GameTest {
 protected:
  // Scene files name components by type, so the game's types have to be registered before a scene
  // that uses them is loaded.
  void RegisterComponents() override { velmora::RegisterGameComponents(); }
};

// JSON for one 60 by 60 cell. `admits` is a ready list of quoted type names, pasted in unescaped.
// Every cell gets a Frame child, so a view added later is not its first child by default.
inline std::string CellJson(const std::string& name, const std::string& tag, float x, float y,
                            bool stacks, const std::string& admits = "") {
  std::string comps = R"([{"type": "Image", "fields": {"color": "#FFFFFF"}}, {"type": "DadCell"})";
  if (stacks) comps += R"(, {"type": "StackCell"})";
  // Only cells given a type list get a SortCell. Bag and trash cells pass none, so they carry no
  // type restriction of their own.
  if (stacks && !admits.empty())
    comps += R"(, {"type": "SortCell", "fields": {"allowedItemTypes": [)" + admits + "]}}";
  comps += "]";
  return R"({"name": ")" + name + R"(", "tag": ")" + tag +
         R"(", "rect": {"sizeDelta": [60, 60], "anchoredPosition": [)" + std::to_string(x) + ", " +
         std::to_string(y) + R"(]}, "components": )" + comps +
         R"(, "children": [{"name": "Frame", "rect": {"sizeDelta": [60, 60]}}]})";
}

// `panels`: the bag and the worn slots carry a StackGroup (and their cells a StackCell).
inline std::string InventorySceneJson(int bagCells, bool panels) {
  // slots and admits are parallel arrays: entry i of one belongs to entry i of the other, and the
  // loop below counts to 11. A new slot needs an entry in both and a higher count.
  static const char* slots[] = {"HelmetCell",    "ChestCell",    "FeetCell",  "BootsCell",
                                "RightHandCell", "LeftHandCell", "WaistCell", "GlovesCell",
                                "RightRingCell", "LeftRingCell", "NeckCell"};
  // The item types each worn slot admits.
  static const char* admits[] = {R"("HELMET")",
                                 R"("CHEST")",
                                 R"("FEET")",
                                 R"("BOOTS")",
                                 R"("RIGHT_HAND", "TWO_HAND")",
                                 R"("LEFT_HAND", "TWO_HAND")",
                                 R"("WEIST")",
                                 R"("GLOVES")",
                                 R"("RIGHT_HAND_RING")",
                                 R"("LEFT_HAND_RING")",
                                 R"("NECK")"};
  const std::string group = panels ? R"([{"type": "StackGroup"}])" : "[]";
  std::string bag;
  // Cells are 70 apart and 60 wide, leaving a gap of 10. Cell 0 sits at x = -500 and cell 3 at
  // -500 + 210 = -290. The separator goes before every cell but the first, which keeps the array
  // valid.
  for (int i = 0; i < bagCells; ++i)
    bag += (i ? ", " : "") +
           CellJson(std::to_string(i), "InventoryCell", -500 + 70.0f * i, 200, panels);
  std::string worn;
  for (int i = 0; i < 11; ++i)
    worn += (i ? ", " : "") +
            CellJson(slots[i], "EquipCell", -500 + 70.0f * i, -100, panels, admits[i]);
  // The refs "msg", "bag", "worn" and "msgText" must match the ids given further down. Frame and
  // Heading are there to make EquipGrid child 2 of Equipments. TimeToClose is 100 so that a
  // message stays up long enough to be read by a test.
  return R"({"objects": [
    {"name": "InventoryController", "components": [{"type": "InventoryController",
      "fields": {"SystemMsgWindow": {"ref": "msg"}}}]},
    {"name": "Canvas", "rect": {"sizeDelta": [1280, 720]}, "components": [{"type": "Canvas"})" +
         (panels
              ? std::string(
                    R"(, {"type": "ClickEquipGroup", "fields": {"firstGroup": {"ref": "bag"}, "secondGroup": {"ref": "worn"}}})")
              : std::string()) +
         R"(],
     "children": [
      {"name": "ViewportInventory", "rect": {"sizeDelta": [1280, 200], "anchoredPosition": [0, 0]},
       "children": [{"name": "Grid", "id": "bag", "rect": {"sizeDelta": [1280, 720]}, "components": )" +
         group + R"(, "children": [)" + bag + R"(]}]},
      {"name": "Equipments", "id": "worn", "rect": {"sizeDelta": [1280, 720]}, "components": )" +
         group +
         R"(, "children": [
        {"name": "Frame", "rect": {"sizeDelta": [1, 1]}},
        {"name": "Heading", "rect": {"sizeDelta": [1, 1]}},
        {"name": "EquipGrid", "rect": {"sizeDelta": [1280, 720]}, "children": [)" +
         worn + R"(]}]},
      {"name": "Trash", "rect": {"sizeDelta": [200, 200], "anchoredPosition": [500, -250]},
       "components": )" +
         (panels ? std::string(R"([{"type": "StackGroup", "fields": {"trashBinMode": true}}])")
                 : std::string("[]")) +
         R"(, "children": [)" + CellJson("TrashCell", "Untagged", 0, 0, panels) + R"(]},
      {"name": "Msg", "id": "msg", "rect": {"sizeDelta": [10, 10], "anchoredPosition": [600, 340]},
       "components": [{"type": "SystemMessage", "fields": {"Msg": {"ref": "msgText"}, "TimeToClose": 100}}],
       "children": [{"name": "Text", "id": "msgText", "rect": {"sizeDelta": [10, 10]},
                     "components": [{"type": "Text"}]}]}
     ]}]})";
}

// An unplaced single item: count 1 and inventorycell -1, which means no bag cell. Tests that need
// a worn or placed item set equipped or inventorycell afterwards.
inline velmora::Ptr<velmora::Item> MakeItem(int id, velmora::ItemType type, int lvl = 1,
                                            int strengthBonus = 0, int strengthReq = 0) {
  auto item = std::make_shared<velmora::Item>();
  item->id = id;
  item->name = "item " + std::to_string(id);
  item->itemType = type;
  item->lvl = lvl;
  item->strength = strengthBonus;
  item->req_strength = strengthReq;
  item->count = 1;
  item->inventorycell = -1;
  return item;
}

inline engine::GameObject* CellObject(const std::string& path) {
  return engine::GameObject::FindByPath(path);
}

// Null both when the path finds no object and when the object has no DadCell.
inline velmora::DadCell* Cell(const std::string& path) {
  engine::GameObject* o = CellObject(path);
  return o ? o->GetComponent<velmora::DadCell>() : nullptr;
}

inline std::string BagPath(int i) {
  return "Canvas/ViewportInventory/Grid/" + std::to_string(i);
}
inline std::string WornPath(const std::string& slot) {
  return "Canvas/Equipments/EquipGrid/" + slot;
}

// A view of `item` made the first child of the cell at `path` (as the screen builds it).
inline velmora::DadItem* PutView(const std::string& path, const velmora::Ptr<velmora::Item>& item) {
  // Returns null for a missing cell or item, so callers can assert on the result before using it.
  velmora::DadCell* cell = Cell(path);
  if (!cell || !item) return nullptr;
  // The object is named after the item's id, which is the name the drag journal records, as in
  // "drag start 41".
  engine::GameObject& o = engine::GameObject::Create(std::to_string(item->id), &cell->transform());
  auto& rect = o.AddComponent<engine::RectTransform>();
  rect.SetSizeDelta({50, 50});
  o.AddComponent<engine::ui::Image>();
  auto& view = o.AddComponent<velmora::DadItem>();
  o.AddComponent<velmora::StackItem>();
  // Stored as the enum's name, the same form as the allowedItemTypes lists in the cell JSON.
  o.AddComponent<velmora::SortItem>().itemType = std::string(velmora::EnumName(item->itemType));
  view.item = item;
  // The cell already holds its Frame, so the view is moved in front of it. The refresh comes last,
  // once the item and the child order are set, so the cell picks up the finished view.
  o.transform().SetAsFirstSibling();
  cell->UpdateMyItem();
  return &view;
}

// The id shown in the cell at `path`, or -1 when it is free.
inline int Shown(const std::string& path) {
  velmora::DadCell* cell = Cell(path);
  // -2 marks a missing cell, as distinct from -1 for a free one, so a mistyped path cannot pass a
  // check that expects an empty cell.
  if (!cell) return -2;
  // Refreshes the cell first, so the answer reflects its present children and not what it held at
  // an earlier refresh.
  cell->UpdateMyItem();
  velmora::DadItem* view = cell->GetDadItem();
  return view && view->item ? view->item->id : -1;
}

// Returns an empty string when the label does not exist as well as when its text is empty.
inline std::string MessageShown() {
  engine::GameObject* o = engine::GameObject::FindByPath("Canvas/Msg/Text");
  auto* text = o ? o->GetComponent<engine::ui::Text>() : nullptr;
  return text ? text->text : std::string();
}

}  // namespace velmora_test
