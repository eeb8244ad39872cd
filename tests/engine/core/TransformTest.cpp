// Positions through the tree, re-parenting, sibling order and the rectangle of UI objects.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CoreTestSupport.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"

namespace {

using engine::GameObject;
using engine::RectTransform;
using engine::Vector2;
using engine::Vector3;

// Compares with a tolerance because rotations go through floating-point trigonometry, where a
// quarter turn does not give an exact 0 or 1.
void ExpectNear(Vector3 actual, Vector3 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4);
  EXPECT_NEAR(actual.y, expected.y, 1e-4);
  EXPECT_NEAR(actual.z, expected.z, 1e-4);
}

class TransformTest : public coretest::EngineTest {};

TEST_F(TransformTest, WorldPositionsComposeOffsetRotationAndScale) {
  GameObject& parent = GameObject::Create("Parent");
  parent.transform().SetLocalPosition({10, 0, 1});
  parent.transform().SetLocalEulerAngles({0, 0, 90});
  parent.transform().SetLocalScale({2, 2, 1});
  GameObject& child = GameObject::Create("Child", &parent.transform());
  child.transform().SetLocalPosition({1, 0, 0});

  // The child's offset is scaled, then rotated, then moved: (1, 0, 0) becomes (2, 0, 0), a quarter
  // turn about z makes it (0, 2, 0), and adding the parent's (10, 0, 1) gives (10, 2, 1).
  ExpectNear(child.transform().position(), {10, 2, 1});
  ExpectNear(child.transform().eulerAngles(), {0, 0, 90});
  ExpectNear(child.transform().lossyScale(), {2, 2, 1});

  // The same steps backwards: (10, 4, 1) less (10, 0, 1) is (0, 4, 0), turned back it is (4, 0,
  // 0), and halved by the scale it is (2, 0, 0).
  child.transform().SetPosition({10, 4, 1});
  ExpectNear(child.transform().localPosition(), {2, 0, 0});
  ExpectNear(parent.transform().InverseTransformPoint({10, 4, 1}), {2, 0, 0});
}

TEST_F(TransformTest, SetParentKeepsWorldOrLocalValuesAsAsked) {
  GameObject& a = GameObject::Create("A");
  a.transform().SetLocalPosition({5, 5, 0});
  for (bool worldStays : {true, false}) {
    GameObject& b = GameObject::Create("B");
    b.transform().SetLocalPosition({1, 1, 0});
    b.transform().SetParent(&a.transform(), worldStays);
    // Keeping the world position leaves B at (1, 1, 0). Keeping the local values instead adds A's
    // offset: 5 + 1 = 6 on both axes.
    ExpectNear(b.transform().position(), worldStays ? Vector3{1, 1, 0} : Vector3{6, 6, 0});
    EXPECT_EQ(b.transform().parent(), &a.transform());
  }
  a.transform().SetParent(a.transform().GetChild(0));  // refused: its own descendant
  EXPECT_EQ(a.transform().parent(), nullptr);
}

TEST_F(TransformTest, SiblingIndexOrdersChildren) {
  GameObject& p = GameObject::Create("P");
  GameObject& x = GameObject::Create("X", &p.transform());
  GameObject& y = GameObject::Create("Y", &p.transform());
  GameObject& z = GameObject::Create("Z", &p.transform());
  z.transform().SetAsFirstSibling();
  EXPECT_THAT(p.transform().children(), ::testing::ElementsAre(&z, &x, &y));
  // An index past the end is clamped, so 99 puts X last and Y moves up to index 1.
  x.transform().SetSiblingIndex(99);
  EXPECT_THAT(p.transform().children(), ::testing::ElementsAre(&z, &y, &x));
  EXPECT_EQ(y.transform().GetSiblingIndex(), 1);
  EXPECT_EQ(p.transform().GetChild(3), nullptr);
  EXPECT_EQ(p.transform().Find("Y"), &y.transform());
}

TEST_F(TransformTest, ARectIsPlacedByAnchorsPivotAndSizeDelta) {
  GameObject& canvas = GameObject::Create("Canvas");
  // Adding this component replaces the object's transform, so references to the transform are
  // taken only after it.
  auto& root = canvas.AddComponent<RectTransform>();
  root.SetSizeDelta({1280, 720});
  EXPECT_EQ(&canvas.transform(), &root);  // the RectTransform replaced the Transform

  struct Case {
    Vector2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
    engine::Rect rect;
    Vector3 localPosition;
  };
  // The rect is measured from the box's own pivot, the local position from the canvas centre. The
  // first box starts at -0.5 * 100 = -50. The second is 1280 - 40 = 1240 wide and so starts at
  // -620. The third has its pivot at its top-left, so it reaches from y -100 to 0, and it sits on
  // the canvas corner (-640, 360).
  const Case cases[] = {
      // centred fixed box
      {{0.5f, 0.5f},
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {100, 50},
       {10, 0},
       {-50, -25, 100, 50},
       {10, 0, 0}},
      // stretched over the parent with 20 px margins
      {{0, 0}, {1, 1}, {0.5f, 0.5f}, {-40, -40}, {0, 0}, {-620, -340, 1240, 680}, {0, 0, 0}},
      // pinned to the top-left corner, pivot at its own top-left
      {{0, 1}, {0, 1}, {0, 1}, {200, 100}, {0, 0}, {0, -100, 200, 100}, {-640, 360, 0}},
  };
  for (const Case& c : cases) {
    GameObject& o = GameObject::Create("Box", &canvas.transform());
    auto& r = o.AddComponent<RectTransform>();
    r.SetAnchorMin(c.anchorMin);
    r.SetAnchorMax(c.anchorMax);
    r.SetPivot(c.pivot);
    r.SetSizeDelta(c.sizeDelta);
    r.SetAnchoredPosition(c.anchoredPosition);
    EXPECT_EQ(r.rect(), c.rect);
    ExpectNear(r.localPosition(), c.localPosition);
  }
}

TEST_F(TransformTest, OffsetsAndWorldCornersAgreeWithTheRect) {
  GameObject& canvas = GameObject::Create("Canvas");
  canvas.AddComponent<RectTransform>().SetSizeDelta({400, 200});
  GameObject& o = GameObject::Create("Panel", &canvas.transform());
  auto& r = o.AddComponent<RectTransform>();
  r.SetAnchorMin({0, 0});
  r.SetAnchorMax({1, 1});
  // Each offset is the distance of a corner from its anchor, so the width is 400 - 10 - 30 = 360
  // and the height 200 - 20 - 40 = 140.
  r.SetOffsetMin({10, 20});
  r.SetOffsetMax({-30, -40});
  EXPECT_EQ(r.rect().size(), (Vector2{360, 140}));
  EXPECT_EQ(r.offsetMin(), (Vector2{10, 20}));
  EXPECT_EQ(r.offsetMax(), (Vector2{-30, -40}));

  canvas.transform().SetPosition({1000, 500, 0});
  Vector3 corners[4];
  r.GetWorldCorners(corners);
  // The canvas is centred on (1000, 500), so its edges lie 200 and 100 away. Corner 0 is the lower
  // left, at (810, 420), and corner 2 the upper right, at (1170, 560).
  ExpectNear(corners[0], {1000 - 200 + 10, 500 - 100 + 20, 0});
  ExpectNear(corners[2], {1000 + 200 - 30, 500 + 100 - 40, 0});
}

}  // namespace
