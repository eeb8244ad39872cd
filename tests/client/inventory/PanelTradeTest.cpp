// Moves between two panels that have cash: a stack dragged from the seller's panel to the
// buyer's is paid for at its price, only when the buyer has strictly more than the cost; a panel
// without a cash label counts as having 2147483647. Played with the pointer.
#include <gtest/gtest.h>

#include <string>

#include "ComponentOf.h"
#include "GameFixture.h"
#include "InventoryScene.h"
#include "client/core/MainController.h"
#include "client/inventory/PriceGroup.h"
#include "client/inventory/PriceItem.h"
#include "client/inventory/StackGroup.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Input.h"
#include "engine/ui/UiSystem.h"

namespace {

using namespace velmora_test;

// An empty cash string leaves out both the Cash child and the cashText reference, so the group has
// no label at all rather than one reading zero. Otherwise the label's id and the reference are
// both built as name + "Cash" and have to stay equal.
std::string Panel(const std::string& name, float x, const std::string& cash) {
  const std::string cashLabel = cash.empty() ? std::string()
                                             : R"(, {"name": "Cash", "id": ")" + name +
                                                   R"(Cash", "rect": {"sizeDelta": [10, 10]},
                        "components": [{"type": "Text", "fields": {"text": ")" +
                                                   cash + R"("}}]})";
  const std::string priceGroup =
      cash.empty()
          ? R"({"type": "PriceGroup"})"
          : R"({"type": "PriceGroup", "fields": {"cashText": {"ref": ")" + name + R"(Cash"}}})";
  return R"({"name": ")" + name + R"(", "rect": {"sizeDelta": [300, 300], "anchoredPosition": [)" +
         std::to_string(x) + R"(, 0]},
     "components": [{"type": "StackGroup", "fields": {"arrangeMode": true}}, )" +
         priceGroup + R"(],
     "children": [)" +
         CellJson("0", "Untagged", -60, 0, true) + ", " + CellJson("1", "Untagged", 60, 0, true) +
         cashLabel + "]}";
}

// The panels are 300 wide with centres 600 apart, so they never overlap and a drop belongs to one
// panel only.
std::string TradeScene(const std::string& sellerCash, const std::string& buyerCash) {
  return R"({"objects": [{"name": "Canvas", "rect": {"sizeDelta": [1280, 720]},
    "components": [{"type": "Canvas"}], "children": [)" +
         Panel("Seller", -300, sellerCash) + ", " + Panel("Buyer", 300, buyerCash) + "]}]}";
}

// A path that finds nothing gives a default point instead of a failure, so a mistyped path shows
// up only later, as a trade with the wrong outcome.
engine::Vector2 Centre(const std::string& path) {
  engine::GameObject* o = engine::GameObject::FindByPath(path);
  auto* rect = o ? dynamic_cast<engine::RectTransform*>(&o->transform()) : nullptr;
  return rect ? engine::ui::UiSystem::ScreenRect(*rect).center() : engine::Vector2{};
}

// Press, moves and release are queued in separate frames. Each of the six moves covers a sixth of
// the way, and the last lands exactly on the target before the button goes up.
void DragWithThePointer(engine::Engine& engine, const std::string& from, const std::string& to) {
  const engine::Vector2 a = Centre(from), b = Centre(to);
  engine::Input::QueuePointerMove(a);
  engine::Input::QueuePointerButton(0, true);
  engine.Step(1);
  for (int i = 1; i <= 6; ++i) {
    engine::Input::QueuePointerMove({a.x + (b.x - a.x) * i / 6, a.y + (b.y - a.y) * i / 6});
    engine.Step(1);
  }
  engine::Input::QueuePointerButton(0, false);
  engine.Step(3);
}

// Cash before the trade is text because it is pasted into the scene's JSON; an empty string asks
// for a panel without a label.
struct TradeCase {
  const char* name;
  std::string sellerCash, buyerCash;
  bool moved;
  int sellerAfter, buyerAfter;  // cash labels afterwards (-1: no label)
};

class PanelTrade : public InventoryTest, public ::testing::WithParamInterface<TradeCase> {};

TEST_P(PanelTrade, PaysOnlyWhenTheBuyerHasMoreThanTheCost) {
  const TradeCase& c = GetParam();
  content_.Write("scenes/Vendor.scene.json", TradeScene(c.sellerCash, c.buyerCash));
  engine::render::Attach(engine(), /*withAudioDevice=*/false);
  Open("Vendor");
  // Three arrows at 10 each.
  velmora::DadItem* view = PutView("Canvas/Seller/0", MakeItem(7, velmora::ItemType::RIGHT_HAND));
  ASSERT_TRUE(view);
  auto& price = view->gameObject().AddComponent<velmora::PriceItem>();
  engine::GameObject& label = engine::GameObject::Create("Price", &view->transform());
  auto& text = label.AddComponent<engine::ui::Text>();
  text.text = "10";
  price.priceText = &text;
  velmora_test::ComponentOf<velmora::StackItem>(*view).SetStack(3);
  engine().Step(1);

  DragWithThePointer(engine(), "Canvas/Seller/0/7", "Canvas/Buyer/1");
  // Either buyer cell counts as arrival: the pointer aims at cell 1, but the panel has arrangeMode
  // set and the test does not fix where the stack settles.
  const bool arrived = Shown("Canvas/Buyer/0") == 7 || Shown("Canvas/Buyer/1") == 7;
  EXPECT_EQ(arrived, c.moved);
  // Together with the check above, this catches a stack shown in both panels or in neither.
  EXPECT_EQ(Shown("Canvas/Seller/0") == 7, !c.moved);
  // The label is tested before GetCash, which answers 2147483647 without one; -1 keeps that case
  // apart from a real amount.
  auto cash = [](const char* path) {
    engine::GameObject* o = engine::GameObject::FindByPath(path);
    auto* group = o ? o->GetComponent<velmora::PriceGroup>() : nullptr;
    return group && group->cashText ? group->GetCash() : -1;
  };
  EXPECT_EQ(cash("Canvas/Seller"), c.sellerAfter);
  EXPECT_EQ(cash("Canvas/Buyer"), c.buyerAfter);
}

// The stack costs 3 × 10 = 30. With 31 the buyer keeps 1 and the seller goes from 0 to 30; with 30
// nothing moves because 30 is not more than 30; without a buyer label the seller still earns, 5 +
// 30 = 35.
const TradeCase kTrades[] = {
    {"BuyerWithMoreThanTheCostPays", "0", "31", true, 30, 1},
    {"ACostOfExactlyTheBuyersCashIsRefused", "0", "30", false, 0, 30},
    {"APanelWithoutCashLabelBuysFreely", "5", "", true, 35, -1},
};

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Panels, PanelTrade, ::testing::ValuesIn(kTrades),
                         [](const auto& info) { return std::string(info.param.name); });

// The group stands alone here, with no object or scene, so the fallback cannot depend on either.
TEST(PriceGroupCash, APanelWithoutACashLabelHasTheLargestInt) {
  velmora::PriceGroup group;
  EXPECT_EQ(group.GetCash(), 2147483647);
  EXPECT_TRUE(group.SpendCash(1000));
}

}  // namespace
