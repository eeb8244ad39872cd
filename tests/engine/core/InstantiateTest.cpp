// Instantiate: serialized state is copied and references into the copy are remapped.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ComponentOf.h"
#include "SceneFixtures.h"
#include "engine/core/Instantiate.h"

namespace {

using coretest::Journal;
using coretest::Note;
using coretest::Target;
using coretest::Widget;
using engine::GameObject;
using ::testing::ElementsAre;

// Checks what a clone takes from its original and when its callbacks run. One test wires a widget
// to targets inside and outside its tree and compares each reference in the copy; another uses
// Lifecycle's journal notes to tell the immediate callbacks from the one that waits for a frame.
// The last goes through prefab text in the temporary content folder, which has to be written
// before the prefab is instantiated.
class Lifecycle : public engine::Component {
 public:
  void Awake() override { Note(name() + " Awake"); }
  void OnEnable() override { Note(name() + " OnEnable"); }
  void Start() override { Note(name() + " Start"); }
};

class InstantiateTest : public coretest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The prefab text names Widget and Target as strings, so these types must be registered before
    // it is read.
    coretest::RegisterSceneFixtures();
  }
};

TEST_F(InstantiateTest, ReferencesInsideTheCopyPointIntoTheCopyAndOthersKeepTheirTarget) {
  GameObject& outside = GameObject::Create("Outside");
  auto& outsideTarget = outside.AddComponent<Target>();
  GameObject& original = GameObject::Create("Row");
  GameObject& label = GameObject::Create("Label", &original.transform());
  auto& labelTarget = label.AddComponent<Target>();
  // A value other than the default shows that the field was copied and not just recreated.
  labelTarget.hits = 7;
  auto& w = original.AddComponent<Widget>();
  w.caption = "copy me";
  w.window = &label;
  w.target = &outsideTarget;
  // One entry for each case: a child of the original, an unrelated object and the original's own
  // root. In the copy they become the copied label, the same outside object and the copy itself.
  w.items = {&label, &outside, &original};
  w.onClick.AddBinding({&label, "Target", "Hit"});
  w.onClick.AddListener([](const engine::Arg&) { Note("listener"); });  // not serialized

  GameObject& copy = engine::Instantiate(original);
  EXPECT_EQ(copy.name(), "Row(Clone)");
  Widget* cw = copy.GetComponent<Widget>();
  ASSERT_NE(cw, nullptr);
  ASSERT_EQ(copy.transform().childCount(), 1);
  GameObject& copiedLabel = copy.transform().GetChild(0)->gameObject();
  // The suffix goes on the root of the copy only; children keep their names.
  EXPECT_EQ(copiedLabel.name(), "Label");
  EXPECT_EQ(velmora_test::ComponentOf<Target>(copiedLabel).hits, 7);
  EXPECT_EQ(cw->caption, "copy me");
  EXPECT_EQ(cw->window.get(), &copiedLabel);
  EXPECT_EQ(cw->target.get(), &outsideTarget);
  EXPECT_THAT(cw->items,
              ElementsAre(engine::Ref<GameObject>(&copiedLabel), engine::Ref<GameObject>(&outside),
                          engine::Ref<GameObject>(&copy)));

  cw->onClick.Invoke();
  // The binding was remapped along with the fields: the copied label goes from 7 to 8 while the
  // original stays at 7.
  EXPECT_EQ(velmora_test::ComponentOf<Target>(copiedLabel).hits, 8);
  EXPECT_EQ(labelTarget.hits, 7);
  // The empty journal shows that the listener added in code did not come along.
  EXPECT_THAT(Journal(), ::testing::IsEmpty());
}

TEST_F(InstantiateTest, ACopyAwakesAtOnceStartsWithTheNextFrameAndIsPlacedAsAsked) {
  GameObject& templ = GameObject::Create("Template");
  templ.transform().SetLocalPosition({3, 4, 0});
  templ.SetActive(false);  // an inactive template: its copies are inactive too
  // The object is already inactive, so adding the component does not wake it.
  templ.AddComponent<Lifecycle>();
  GameObject& holder = GameObject::Create("Holder");
  holder.transform().SetLocalPosition({100, 0, 0});
  Journal().clear();

  GameObject& under = engine::Instantiate(templ, &holder.transform());
  EXPECT_FALSE(under.activeSelf());
  // Awake and OnEnable run inside this call, before any frame; Start waits for the next frame.
  under.SetActive(true);
  EXPECT_THAT(Journal(), ElementsAre("Template(Clone) Awake", "Template(Clone) OnEnable"));
  EXPECT_EQ(under.transform().parent(), &holder.transform());
  // Given only a parent, the copy keeps its local position: 100 + 3 = 103 on x.
  EXPECT_EQ(under.transform().position(), (engine::Vector3{103, 4, 0}));
  engine().RunFrame();
  EXPECT_THAT(Journal(), ElementsAre("Template(Clone) Awake", "Template(Clone) OnEnable",
                                     "Template(Clone) Start"));

  GameObject& placed = engine::Instantiate(templ, engine::Vector3{1, 1, 0},
                                           engine::Vector3{0, 0, 45}, &holder.transform());
  // An explicit position is in world space. Were it local to the holder, x would be 101.
  EXPECT_EQ(placed.transform().position(), (engine::Vector3{1, 1, 0}));
  EXPECT_EQ(placed.transform().eulerAngles(), (engine::Vector3{0, 0, 45}));

  // Cloning a component clones the object it sits on and returns the counterpart on the new
  // object.
  auto& copyOfComponent = engine::Instantiate(*templ.GetComponent<Lifecycle>());
  EXPECT_NE(&copyOfComponent, templ.GetComponent<Lifecycle>());
  EXPECT_EQ(copyOfComponent.name(), "Template(Clone)");
}

TEST_F(InstantiateTest, APrefabCopyJoinsTheSceneAndItsSelfReferencePointsToTheCopy) {
  content.Prefab("Item", R"({"object": {"name": "Item", "components": [
      {"type": "Widget", "fields": {"window": {"prefab": "Item"}, "caption": "sword"}}],
      "children": [{"name": "Badge", "components": [{"type": "Target"}]}]}})");
  GameObject& copy = engine::InstantiatePrefab("Item");
  EXPECT_TRUE(copy.activeInHierarchy());
  EXPECT_EQ(GameObject::Find("Item(Clone)"), &copy);
  Widget* w = copy.GetComponent<Widget>();
  ASSERT_NE(w, nullptr);
  // The prefab refers to itself by name, and that reference resolves to this instance.
  EXPECT_EQ(w->window.get(), &copy);
  EXPECT_EQ(w->caption, "sword");
  EXPECT_NE(copy.transform().Find("Badge"), nullptr);
  EXPECT_THROW(engine::InstantiatePrefab("Missing"), engine::SceneError);
  // A name that steps out of the prefab folder fails with the same error as a missing prefab.
  EXPECT_THROW(engine::InstantiatePrefab("../Item"), engine::SceneError);
}

}  // namespace
