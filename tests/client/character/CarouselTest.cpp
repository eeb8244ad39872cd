// The skin carousel's motion on the virtual clock: it snaps to the nearest page and grows it,
// holds still under the player's hand, lets a fling run until it is slower than 400 before it
// snaps, and pages with its arrows, the Left and Right keys and the keyboard's focus.
#include <gtest/gtest.h>

#include <cmath>

#include "PointerFixture.h"
#include "client/character/AvatarScreen.h"
#include "client/core/MainController.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Input.h"
#include "engine/ui/ScrollRect.h"

namespace {

using engine::GameObject;

class CarouselTest : public velmora_test::PointerTest {
 protected:
  void SetUp() override {
    PointerTest::SetUp();
    velmora::MainController::character = std::make_shared<velmora::VelmoraCharacter>();
    auto& canvas = ScreenCanvas();
    auto& view = Rect("View", canvas, {940, 440});
    auto& viewport = Rect("Viewport", view, {940, 440});
    auto& content = Rect("SkinContent", viewport, {200, 440});
    auto& templ = Rect("Page", content, {200, 200});
    GameObject& buy = Rect("Buy", templ, {80, 30});
    auto& page = templ.AddComponent<velmora::AvatarPanel>();
    page.BuyAvatarButton = &buy;
    templ.SetActive(false);
    scroll = &view.AddComponent<engine::ui::ScrollRect>();
    scroll->content = content.GetComponent<engine::RectTransform>();
    scroll->viewport = viewport.GetComponent<engine::RectTransform>();
    scroll->vertical = false;
    scroll->movementType = engine::ui::ScrollRect::MovementType::Unrestricted;
    carousel = &content.AddComponent<velmora::SnapScrollScript>();
    carousel->page = &templ;
    carousel->scrollRect = scroll;
    carousel->snapSpeed = 8;
    carousel->scaleSpeed = 8;
    engine().Step(1);  // Start: no game server here, so the pages come from the test
    velmora::List<velmora::Ptr<velmora::Avatar>> avatars;
    avatars.emplace();
    for (int id = 1; id <= 4; ++id) {
      auto a = std::make_shared<velmora::Avatar>();
      a->id = id;
      a->skinId = id;
      avatars->push_back(a);
    }
    carousel->SetUpAvatars(avatars);
    content_ = content.GetComponent<engine::RectTransform>();
  }
  GameObject& Rect(const char* name, GameObject& parent, engine::Vector2 size) {
    auto& o = GameObject::Create(name, &parent.transform());
    o.AddComponent<engine::RectTransform>().SetSizeDelta(size);
    return o;
  }
  float X() const { return content_->anchoredPosition().x; }
  void MoveTo(float x) { content_->SetAnchoredPosition({x, 0}); }
  GameObject& Page(int i) {
    return *GameObject::Find("Canvas/View/Viewport/SkinContent/Skin_" + std::to_string(i + 1));
  }
  float ScaleOf(int i) { return Page(i).transform().localScale().x; }

  engine::ui::ScrollRect* scroll = nullptr;
  velmora::SnapScrollScript* carousel = nullptr;
  engine::RectTransform* content_ = nullptr;
};

TEST_F(CarouselTest, PagesStandAPageWidthAndAGapApartAndTheNearestSnapsAndGrows) {
  EXPECT_EQ(carousel->panCount, 4);
  EXPECT_EQ(carousel->pansPos(), (std::vector<float>{0, -240, -480, -720}));
  MoveTo(-300);  // nearest to the second page
  engine().Advance(2);
  EXPECT_NEAR(X(), -240, 1);
  EXPECT_EQ(carousel->selectedPanID, 1);
  EXPECT_NEAR(ScaleOf(1), 2.1f, 0.05f) << "the page in the middle: 1.8 + 0.3";
  EXPECT_NEAR(ScaleOf(0), 0.8f, 0.05f) << "a page away: 0.5 + 0.3";
}

TEST_F(CarouselTest, TheHandHoldsItAndAFlingRunsUntilItIsSlowerThan400) {
  MoveTo(-300);
  carousel->Scrolling(true);
  engine().Advance(1);
  EXPECT_FLOAT_EQ(X(), -300) << "no snapping under the player's hand";
  EXPECT_TRUE(scroll->inertia);

  // Let go with a fast fling to the left: it flies on past the next page first.
  carousel->Scrolling(false);
  scroll->velocity = {-1500, 0};
  engine().Advance(0.2);
  EXPECT_LT(X(), -480) << "still flying";
  EXPECT_GT(std::abs(scroll->velocity.x), 400);
  engine().Advance(3);
  EXPECT_FALSE(scroll->inertia) << "slower than 400, inertia is off";
  const int page = carousel->selectedPanID;
  ASSERT_GE(page, 2);
  EXPECT_NEAR(X(), carousel->pansPos()[static_cast<std::size_t>(page)], 1) << "and it snapped";
}

TEST_F(CarouselTest, ArrowsKeysAndTheKeyboardsFocusPageItAndAHandTakesOver) {
  engine().Advance(1);
  carousel->Next();
  carousel->Next();
  engine().Advance(2);
  EXPECT_NEAR(X(), -480, 1);
  carousel->Previous();
  engine().Advance(2);
  EXPECT_NEAR(X(), -240, 1);
  engine::Input::QueueKey(engine::KeyCode::Right);
  engine().Advance(2);
  EXPECT_NEAR(X(), -480, 1);
  for (int i = 0; i < 5; ++i) carousel->Next();
  engine().Advance(2);
  EXPECT_NEAR(X(), -720, 1) << "the last page is as far as it goes";
  EXPECT_EQ(carousel->selectedPanID, 3);

  // Tab reaching the first page's buy button brings that page to the middle.
  engine::ui::EventSystem::current().SetSelectedGameObject(
      GameObject::Find("Canvas/View/Viewport/SkinContent/Skin_1/Buy", true));
  engine().Advance(2);
  EXPECT_NEAR(X(), 0, 1);

  // A drag cancels a page asked for.
  carousel->Next();
  carousel->Scrolling(true);
  const float held = X();
  engine().Advance(1);
  EXPECT_FLOAT_EQ(X(), held);
}

TEST_F(CarouselTest, TheCarouselWithoutTheRealmMakesItsPagesAtStartAndGrowsThemLess) {
  auto& viewport = *GameObject::Find("Canvas/View/Viewport");
  auto& content = Rect("Plain", viewport, {200, 440});
  auto& templ = Rect("Card", content, {200, 200});
  templ.SetActive(false);
  auto& plain = content.AddComponent<velmora::SnapScroollBase>();
  plain.page = &templ;
  plain.panCount = 3;
  plain.scaleSpeed = 8;
  engine().Advance(2);
  ASSERT_TRUE(plain.IsLoaded);
  EXPECT_EQ(plain.pansPos(), (std::vector<float>{0, -240, -480}));
  GameObject* middle = GameObject::Find("Canvas/View/Viewport/Plain/Page_0");
  ASSERT_NE(middle, nullptr);
  EXPECT_NEAR(middle->transform().localScale().x, 1.3f, 0.05f) << "its largest scale is 1 + 0.3";
}

}  // namespace
