/*
 * Drives toggles, buttons, input fields, sliders and layout groups through a running engine.
 * Clicks go through the input queue: the fixture's Click queues a move, a press and a release, and
 * RunFrame delivers them to what lies under that point. The tests then read the widget's state and
 * what its listeners recorded. Layout needs no input: Rebuild places the children and the test
 * reads their screen rectangles.
 */
#include "UiFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiSystem.h"

namespace engine::ui::test {
namespace {

class WidgetTest : public UiFixture {
 protected:
  // Initialised after the UiFixture base is built, so the components are registered and the engine
  // exists before the canvas is created.
  GameObject& canvas = MakeCanvas("Canvas", 0);
};

std::vector<std::string> Names(const std::vector<Toggle*>& toggles) {
  std::vector<std::string> out;
  for (Toggle* t : toggles) out.push_back(t->gameObject().name());
  return out;
}

TEST_F(WidgetTest, ToggleGroupKeepsOneOnAndListsActiveTogglesInOrder) {
  GameObject& groupObject = MakeRect("Block", canvas, {0, 0}, {600, 100});
  auto& group = groupObject.AddComponent<ToggleGroup>();
  std::vector<Toggle*> toggles;
  std::vector<std::string> changes;
  // The centres lie at x -200, 0 and 200 and each image is 80 wide, so a click at the centre hits
  // just the middle toggle.
  for (int i = 0; i < 3; ++i) {
    const std::string name = std::vector<std::string>{"Head", "Neck", "Chest"}[i];
    GameObject& o = MakeImage(name, groupObject, {-200.f + 200 * i, 0}, {80, 80});
    auto& t = o.AddComponent<Toggle>();
    t.SetGroup(&group);
    // name is captured by value because it dies with the iteration; changes lives in the test body
    // and outlasts the clicks below.
    t.onValueChanged.AddListener([&changes, name](const Arg& a) {
      changes.push_back(name + (std::any_cast<bool>(a.value()) ? "+" : "-"));
    });
    toggles.push_back(&t);
  }
  engine().RunFrame();  // the group's Start switches its first member on
  EXPECT_EQ(Names(group.ActiveToggles()), (std::vector<std::string>{"Head"}));

  Click(At({0, 0}));  // Neck
  EXPECT_EQ(Names(group.ActiveToggles()), (std::vector<std::string>{"Neck"}));
  // The old toggle goes off before the new one is reported on, so Head- precedes Neck+. Head+ was
  // recorded when the group started in the first frame.
  EXPECT_EQ(changes, (std::vector<std::string>{"Head+", "Head-", "Neck+"}));

  // Without allowSwitchOff the last one stays on.
  Click(At({0, 0}));
  EXPECT_TRUE(toggles[1]->isOn);
  EXPECT_EQ(group.GetFirstActiveToggle(), toggles[1]);

  group.allowSwitchOff = true;
  Click(At({0, 0}));
  EXPECT_TRUE(group.ActiveToggles().empty());
  EXPECT_FALSE(group.AnyTogglesOn());

  // Taken out of the group, a toggle no longer switches the others off.
  toggles[2]->SetGroup(nullptr);
  toggles[0]->SetIsOn(true);
  toggles[2]->SetIsOn(true);
  // Head is still a member and Chest is not, so both can be on while the group lists just Head.
  EXPECT_EQ(Names(group.ActiveToggles()), (std::vector<std::string>{"Head"}));
  EXPECT_TRUE(toggles[2]->isOn);
}

TEST_F(WidgetTest, AToggleWhoseGroupWasDestroyedFirstCanStillBeDisabled) {
  // The group sits on a sibling object, so destroying it leaves the toggle in place.
  GameObject& groupObject = MakeRect("Block", canvas, {0, 0}, {600, 100});
  auto& group = groupObject.AddComponent<ToggleGroup>();
  GameObject& toggleObject = MakeImage("Head", canvas, {0, 0}, {80, 80});
  auto& toggle = toggleObject.AddComponent<Toggle>();
  toggle.SetGroup(&group);
  toggle.SetIsOn(true);
  engine().RunFrame();

  Object::Destroy(&groupObject);
  engine().RunFrame();
  toggleObject.SetActive(false);  // OnDisable unregisters from a group that is gone
  // Enabling runs without the group too; isOn must come through both switches unchanged.
  toggleObject.SetActive(true);
  toggle.SetGroup(nullptr);
  engine().RunFrame();
  EXPECT_TRUE(toggle.isOn);
  EXPECT_EQ(toggle.group.get(), nullptr);
}

TEST_F(WidgetTest, ButtonClicksReachListenersOnlyWhileInteractable) {
  GameObject& panel = MakeRect("Panel", canvas, {0, 0}, {400, 400});
  GameObject& b = MakeImage("Ok", panel, {0, 0}, {160, 60});
  MakeRect("Label", b, {0, 0}, {160, 60}).AddComponent<Text>().text = "Ok";
  auto& button = b.AddComponent<Button>();
  int clicks = 0;
  button.onClick.AddListener([&](const Arg&) { ++clicks; });
  Click(At({0, 0}));  // on the label: the button above it takes the click
  EXPECT_EQ(clicks, 1);
  // The canvas group sits on the panel, not on the button, so this checks that interactable
  // reaches down to children.
  auto& group = panel.AddComponent<CanvasGroup>();
  group.interactable = false;
  Click(At({0, 0}));
  EXPECT_EQ(clicks, 1);
  group.interactable = true;
  // From here the count stays at 1 because the listener is gone, no longer because the group
  // blocks the click.
  button.onClick.RemoveAllListeners();
  Click(At({0, 0}));
  EXPECT_EQ(clicks, 1);
}

TEST_F(WidgetTest, InputFieldFiltersTypingAndReportsEdits) {
  // A limit of 0 means no limit, as the eight characters of the first case show. Integer fields
  // drop letters and a minus that is not in front: -12a3-4 becomes -1234. A password shows one
  // star per character, not per byte: sécret has 6 characters but 7 bytes in UTF-8.
  struct Case {
    ContentType type;
    int limit;
    std::string typed;
    std::string text;
    std::string shown;
  } cases[] = {
      {ContentType::Standard, 0, "Aria <b>", "Aria <b>", "Aria <b>"},
      {ContentType::Standard, 4, "Dragonslayer", "Drag", "Drag"},
      {ContentType::IntegerNumber, 0, "-12a3-4", "-1234", "-1234"},
      {ContentType::Password, 0, "sécret", "sécret", "******"},
  };
  for (const auto& c : cases) {
    GameObject& o = MakeImage("Field", canvas, {0, 0}, {300, 50});
    auto& label = MakeRect("Text", o, {0, 0}, {300, 50}).AddComponent<Text>();
    auto& field = o.AddComponent<InputField>();
    field.contentType = c.type;
    field.characterLimit = c.limit;
    field.textComponent = &label;
    // The listeners hold references to these vectors, so the field is destroyed, and a frame run,
    // before the iteration ends. That also clears the spot where the next case puts its field.
    std::vector<std::string> changed, ended;
    field.onValueChanged.AddListener(
        [&](const Arg& a) { changed.push_back(std::any_cast<std::string>(a.value())); });
    field.onEndEdit.AddListener(
        [&](const Arg& a) { ended.push_back(std::any_cast<std::string>(a.value())); });
    Click(At({0, 0}));
    ASSERT_TRUE(field.isFocused());
    // Text queued for one frame is reported as a single change; Return in the next frame ends the
    // edit and drops the focus.
    Input::QueueText(c.typed);
    engine().RunFrame();
    Input::QueueKey(KeyCode::Return);
    engine().RunFrame();
    EXPECT_EQ(field.text, c.text) << c.typed;
    EXPECT_FALSE(field.isFocused());
    EXPECT_EQ(label.text, c.shown) << c.typed;
    // With rich text off, a typed <b> is displayed as typed instead of turning the label bold.
    EXPECT_FALSE(label.supportRichText);
    EXPECT_EQ(changed, std::vector<std::string>{c.text});
    EXPECT_EQ(ended, std::vector<std::string>{c.text});
    Object::Destroy(o);
    engine().RunFrame();
  }
}

TEST_F(WidgetTest, SliderClampsRoundsAndFollowsThePointer) {
  GameObject& s = MakeImage("HP", canvas, {0, 0}, {400, 20});
  auto& slider = s.AddComponent<Slider>();
  slider.maxValue = 300;
  slider.wholeNumbers = true;
  slider.SetValue(120.4f);
  EXPECT_EQ(slider.value, 120);
  slider.SetValue(999);
  EXPECT_EQ(slider.value, 300);
  // Lowering the maximum pulls the current value down with it, from 300 to 100.
  slider.SetMaxValue(100);
  EXPECT_EQ(slider.value, 100);
  // The slider spans x -200 to 200, so -100 is 100 of 400 pixels along, and a quarter of 100 is
  // 25.
  Click(At({-100, 0}));  // a quarter along
  EXPECT_EQ(slider.value, 25);
}

TEST_F(WidgetTest, GridAndVerticalLayoutPlaceChildren) {
  GameObject& grid = MakeRect("Grid", canvas, {0, 0}, {300, 300});
  auto& g = grid.AddComponent<GridLayoutGroup>();
  g.cellSize = {90, 90};
  g.spacing = {10, 10};
  g.padding = {5, 5, 5, 5};
  g.constraint = GridLayoutGroup::Constraint::FixedColumnCount;
  g.constraintCount = 3;
  for (int i = 0; i < 5; ++i) MakeImage(std::to_string(i), grid, {0, 0}, {10, 10});
  UiSystem::Get().Rebuild();
  auto rectOf = [](const char* path) {
    GameObject* cell = GameObject::FindByPath(path);
    // A wrong path gives an empty rectangle, so the comparison fails instead of the test crashing.
    if (cell == nullptr) return Rect{};
    return UiSystem::ScreenRect(static_cast<RectTransform&>(cell->transform()));
  };
  // The grid's top-left corner is at (490, 510) on screen; cells go left to right, then down.
  EXPECT_EQ(rectOf("Canvas/Grid/0"), (Rect{495, 415, 90, 90}));
  // Cells advance by 90 + 10 = 100: the third column starts at 495 + 200 = 695, and the second row
  // at 415 - 100 = 315 because screen y grows upwards.
  EXPECT_EQ(rectOf("Canvas/Grid/2"), (Rect{695, 415, 90, 90}));
  EXPECT_EQ(rectOf("Canvas/Grid/3"), (Rect{495, 315, 90, 90}));

  GameObject& list = MakeRect("List", canvas, {0, 0}, {200, 10});
  auto& v = list.AddComponent<VerticalLayoutGroup>();
  v.spacing = 4;
  v.childControlWidth = true;
  list.AddComponent<ContentSizeFitter>();
  for (int i = 0; i < 3; ++i) MakeImage("Row" + std::to_string(i), list, {0, 0}, {50, 30});
  UiSystem::Get().Rebuild();
  EXPECT_EQ(rectOf("Canvas/List").height, 98);  // 3 x 30 + 2 x 4
  // childControlWidth stretches the 50 wide rows to the width of the list.
  EXPECT_EQ(rectOf("Canvas/List/Row1").width, 200);
  EXPECT_EQ(rectOf("Canvas/List/Row1").y, rectOf("Canvas/List/Row0").y - 34);
}

}  // namespace
}  // namespace engine::ui::test
