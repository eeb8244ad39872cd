// Finding objects and components, weak handles, and messages by handler name.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CoreTestSupport.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"

namespace {

using coretest::Journal;
using coretest::Note;
using engine::GameObject;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

// Covers lookups by name, path, tag and type, weak handles, and messages sent to handlers by name.
// Before each test the fixture builds one five-object tree with an inactive branch, so a lookup
// can be tried on a visible slot and on a hidden cell. Group makes its handlers callable by string
// and writes to the shared journal, which is how the message tests see who was reached and in
// which order. Descriptor carries an answer from a handler back to the sender.
struct Descriptor {
  bool permission = true;
};

class Group : public engine::Component {
 public:
  std::string label;
  void OnGroupEvent(Descriptor& d) {
    Note(label + " got the event");
    // The descriptor arrives by reference, so clearing the flag here changes the sender's own
    // object.
    if (label == "veto") d.permission = false;
  }
  void Ping() { Note(label + " ping"); }
  void Count(int n) { Note(label + " count " + std::to_string(n)); }
  void Describe() const { Note(label + " described"); }
  // The text is taken by value because the routine reads it after a suspension, when the caller's
  // argument may be gone.
  engine::Routine Later(std::string what) {
    co_await engine::NextFrame{};
    Note(label + " later " + what);
  }
  static void Reflect(engine::TypeBuilder& t) {
    // SendMessage looks handlers up by these strings, so a method left out here would not be
    // reached by name.
    t.Method("OnGroupEvent", &Group::OnGroupEvent).Method("Ping", &Group::Ping);
    t.Method("Count", &Group::Count).Method("Describe", &Group::Describe);
    t.Method("Later", &Group::Later);
  }
};

class Cell : public engine::Component {};

class FindingTest : public coretest::EngineTest {
 protected:
  // Root > Panel(inactive) > Cell ; Root > Grid > Slot
  void SetUp() override {
    EngineTest::SetUp();
    root = &GameObject::Create("Root");
    panel = &GameObject::Create("Panel", &root->transform());
    cell = &GameObject::Create("Cell", &panel->transform());
    grid = &GameObject::Create("Grid", &root->transform());
    slot = &GameObject::Create("Slot", &grid->transform());
    // Only the panel's own flag is cleared. The cell keeps its flag set and is hidden through its
    // parent, so reactivating the panel is enough to make it visible again.
    panel->SetActive(false);
    cell->SetTag("Item");
    slot->SetTag("Item");
  }
  GameObject *root, *panel, *cell, *grid, *slot;
};

TEST_F(FindingTest, FindSeesActiveObjectsByNameOrPathAndFindByPathSeesAll) {
  EXPECT_EQ(GameObject::Find("Slot"), slot);
  EXPECT_EQ(GameObject::Find("Root/Grid/Slot"), slot);
  EXPECT_EQ(GameObject::Find("Cell"), nullptr);  // under an inactive panel
  EXPECT_EQ(GameObject::Find("Root/Panel/Cell"), nullptr);
  EXPECT_EQ(GameObject::FindByPath("Root/Panel/Cell"), cell);
  EXPECT_EQ(GameObject::FindByPath("Root/Nothing"), nullptr);
  EXPECT_EQ(cell->path(), "Root/Panel/Cell");
  EXPECT_EQ(GameObject::FindWithTag("Item"), slot);
  // The cell carries the same tag, so a single match shows that tag searches pass over inactive
  // branches.
  EXPECT_THAT(GameObject::FindGameObjectsWithTag("Item"), ElementsAre(slot));
  panel->SetActive(true);
  EXPECT_THAT(GameObject::FindGameObjectsWithTag("Item"), UnorderedElementsAre(cell, slot));
}

TEST_F(FindingTest, FindAndFindObjectOfTypeReachInactiveObjectsOnlyWhenAsked) {
  EXPECT_EQ(GameObject::Find("Cell", true), cell);
  EXPECT_EQ(GameObject::Find("Root/Panel/Cell", true), cell);
  EXPECT_EQ(GameObject::Find("Nothing", true), nullptr);

  auto& hidden = cell->AddComponent<Cell>();
  EXPECT_EQ(GameObject::FindObjectOfType<Cell>(), nullptr);
  EXPECT_EQ(GameObject::FindObjectOfType<Cell>(true), &hidden);
  auto& shown = slot->AddComponent<Cell>();
  EXPECT_EQ(GameObject::FindObjectOfType<Cell>(), &shown);
  EXPECT_THAT(GameObject::FindObjectsOfType<Cell>(), ElementsAre(&shown));
  // The hidden one comes first because Panel was created before Grid under Root.
  EXPECT_THAT(GameObject::FindObjectsOfType<Cell>(true), ElementsAre(&hidden, &shown));

  // Objects kept across scene loads are searched after the scene's own.
  GameObject& kept = GameObject::Create("Kept");
  engine::Object::DontDestroyOnLoad(kept);
  auto& keptCell = kept.AddComponent<Cell>();
  EXPECT_THAT(GameObject::FindObjectsOfType<Cell>(), ElementsAre(&shown, &keptCell));
}

TEST_F(FindingTest, ComponentSearchesHonourTheIncludeInactiveSwitch) {
  auto& group = root->AddComponent<Group>();
  auto& cellComponent = cell->AddComponent<Cell>();
  // Root itself is active; what hides the component is the inactive panel between the two.
  EXPECT_EQ(root->GetComponentInChildren<Cell>(), nullptr);
  EXPECT_EQ(root->GetComponentInChildren<Cell>(true), &cellComponent);
  auto& panelGroup = panel->AddComponent<Group>();
  EXPECT_EQ(cell->GetComponentInParent<Group>(), &group);  // the inactive panel is skipped
  EXPECT_EQ(cell->GetComponentInParent<Group>(true), &panelGroup);
  EXPECT_EQ(slot->GetComponentInParent<Group>(), &group);
  // The search includes the object it starts from: Root, Panel, Cell, Grid and Slot make five.
  EXPECT_EQ(root->GetComponentsInChildren<engine::Transform>(true).size(), 5u);
  EXPECT_EQ(root->GetComponent("Group"), &group);
}

TEST_F(FindingTest, TheAncestorSearchStartsAtTheParent) {
  auto& own = slot->AddComponent<Group>();
  auto& parents = grid->AddComponent<Group>();
  // GetComponentInParent looks at the object itself first, so it stops at the slot's own
  // component, while the ancestor search begins one level up.
  EXPECT_EQ(slot->GetComponentInParent<Group>(), &own);
  EXPECT_EQ(slot->GetComponentInAncestors<Group>(), &parents);
  EXPECT_EQ(root->GetComponentInAncestors<Group>(), nullptr);
}

TEST_F(FindingTest, SendMessageUpwardsCallsEveryAncestorWithTheHandlerAndSkipsTheRest) {
  slot->AddComponent<Group>().label = "slot";
  grid->AddComponent<Cell>();  // no handler: no error
  root->AddComponent<Group>().label = "veto";
  Descriptor d;
  // The address is passed, and the handler's reference parameter binds to the same descriptor.
  slot->SendMessageUpwards("OnGroupEvent", &d);
  // The order runs from the sender towards the root. The slot leaves the permission at true and
  // the root then clears it.
  EXPECT_THAT(Journal(), ElementsAre("slot got the event", "veto got the event"));
  EXPECT_FALSE(d.permission);

  Journal().clear();
  slot->SendMessage("Ping");
  slot->SendMessage("NoSuchHandler");
  slot->SendMessage("Count", 3.0);  // numbers convert to the handler's parameter type
  slot->SendMessage("Describe");
  slot->SendMessage("Later", "on");  // a handler returning a routine runs as one
  // The routine has started but is suspended at its first wait, so its note is absent until a
  // frame runs.
  EXPECT_THAT(Journal(), ElementsAre("slot ping", "slot count 3", "slot described"));
  engine().RunFrame();
  EXPECT_THAT(Journal(),
              ElementsAre("slot ping", "slot count 3", "slot described", "slot later on"));
  // Text does not convert to an int and a missing argument is not defaulted; both raise an error
  // at the sender, unlike an unknown handler name.
  EXPECT_THROW(slot->SendMessage("Count", "three"), engine::ArgumentError);
  EXPECT_THROW(slot->SendMessage("OnGroupEvent"), engine::ArgumentError);
}

TEST_F(FindingTest, AWeakHandleReadsAsNullOnceItsObjectIsGoneAndSlotsAreNotConfused) {
  engine::Ref<GameObject> slotRef = slot;
  engine::Ref<engine::Transform> transformRef = &slot->transform();
  engine::Object::Destroy(slot);
  // Destroy is deferred, so a frame has to finish before the handles read as null.
  engine().RunFrame();
  EXPECT_EQ(slotRef, nullptr);
  EXPECT_EQ(transformRef.get(), nullptr);
  GameObject& reuse = GameObject::Create("Reuse");  // may take the freed slot
  // Even if the new object sits in the old one's slot, the old handle must not start pointing at
  // it.
  EXPECT_EQ(slotRef.get(), nullptr);
  EXPECT_EQ(engine::Ref<GameObject>(&reuse).get(), &reuse);
}

}  // namespace
