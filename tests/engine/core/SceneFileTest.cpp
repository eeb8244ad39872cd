// Scene and prefab files: every field kind, references, bindings, and errors that name the place.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ComponentOf.h"
#include "SceneFixtures.h"
#include "engine/core/Instantiate.h"
#include "engine/core/RectTransform.h"
#include "engine/core/SceneManager.h"

namespace {

using coretest::Journal;
using coretest::Slot;
using coretest::Target;
using coretest::Widget;
using engine::GameObject;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Shared by the first two tests, so a changed value here has to be matched in the expectations of
// both. The references point backwards (window) as well as forwards: the button names targetObject
// and target, which are declared after it, so ids can only be resolved once the whole tree is
// known.
constexpr const char* kFullScene = R"({
  // comments are allowed
  "objects": [
    {"name": "Canvas", "rect": {"sizeDelta": [1280, 720]}, "children": [
      {"name": "Window", "id": "window", "active": false, "tag": "Popup",
       "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-20, -20]}},
      {"name": "Button", "id": "button", "transform": {"position": [1, 2, 3], "scale": [2, 2, 1]},
       "components": [
        {"type": "Widget", "id": "widget", "fields": {
          "count": 3, "speed": 1.5, "visible": true, "caption": "Sign in",
          "tint": "#FF000080", "size": [10, 20], "offset": [1, 2], "slot": "Chest",
          "numbers": [1, 2, 3],
          "items": [{"ref": "window"}, {"ref": "target"}, null],
          "window": {"ref": "window"}, "target": {"ref": "targetObject"},
          "prefab": {"prefab": "Drop"},
          "onClick": [{"target": {"ref": "targetObject"}, "method": "Target.Say", "arg": "hello"},
                      {"target": {"ref": "target"}, "method": "Target.Hit"}]}}]},
      {"name": "Target", "id": "targetObject", "components": [{"type": "Target", "id": "target"}]}
    ]}
  ]})";

class SceneFileTest : public coretest::EngineTest {
 protected:
  // The component types have to be registered before a file names them, as an unknown type makes
  // the load fail. Drop is written here because kFullScene refers to it.
  void SetUp() override {
    EngineTest::SetUp();
    coretest::RegisterSceneFixtures();
    content.Prefab("Drop", R"({"object": {"name": "Drop", "components": [{"type": "Target"}]}})");
  }
  // Stores the text as scene Bad, loads it and returns the message of the SceneError. A load that
  // succeeds returns a marker text instead, so the caller's substring checks fail and show what
  // happened. An exception of another type is not caught and fails the test.
  std::string LoadError(const std::string& json) {
    content.Scene("Bad", json);
    try {
      engine().LoadSceneNow("Bad");
    } catch (const engine::SceneError& e) {
      return e.what();
    }
    return "(loaded without error)";
  }
};

TEST_F(SceneFileTest, EveryFieldKindReferenceAndBindingIsRead) {
  content.Scene("Full", kFullScene);
  engine().LoadSceneNow("Full");
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "Full");

  GameObject* button = GameObject::Find("Canvas/Button");
  ASSERT_NE(button, nullptr);
  Widget* w = button->GetComponent<Widget>();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->count, 3);
  EXPECT_FLOAT_EQ(w->speed, 1.5f);
  EXPECT_TRUE(w->visible);
  EXPECT_EQ(w->caption, "Sign in");
  // The digits run red, green, blue, alpha: FF is 255 / 255 = 1 and the last pair, 80, is 128,
  // hence 128 / 255.
  EXPECT_EQ(w->tint, (engine::Color{1, 0, 0, 128 / 255.0f}));
  EXPECT_EQ(w->size, (engine::Vector2{10, 20}));
  // The file gives two numbers for a three-part vector, and the z that is left out stays 0.
  EXPECT_EQ(w->offset, (engine::Vector3{1, 2, 0}));
  EXPECT_EQ(w->slot, Slot::Chest);
  EXPECT_THAT(w->numbers, ElementsAre(1, 2, 3));

  // Window is inactive in the file, and the lookup by path has to reach it all the same.
  GameObject* window = GameObject::FindByPath("Canvas/Window");
  GameObject* target = GameObject::Find("Target");
  ASSERT_NE(window, nullptr);
  ASSERT_NE(target, nullptr);
  EXPECT_FALSE(window->activeSelf());
  EXPECT_EQ(window->tag(), "Popup");
  EXPECT_TRUE(window->transform().isRect());
  // The cast relies on the isRect check above. Window's anchors span the whole canvas, so the
  // negative sizeDelta shrinks it: 1280 - 20 = 1260 and 720 - 20 = 700.
  EXPECT_EQ(static_cast<engine::RectTransform&>(window->transform()).rect().size(),
            (engine::Vector2{1260, 700}));
  EXPECT_EQ(button->transform().localPosition(), (engine::Vector3{1, 2, 3}));
  ASSERT_EQ(w->items.size(), 3u);
  EXPECT_EQ(w->items[0].get(), window);
  EXPECT_EQ(w->items[1].get(), target);  // a component reference given to an object field
  EXPECT_EQ(w->items[2].get(), nullptr);
  EXPECT_EQ(w->window.get(), window);
  EXPECT_EQ(w->target.get(), target->GetComponent<Target>());  // object given to a component
  ASSERT_NE(w->prefab.get(), nullptr);
  EXPECT_EQ(w->prefab->name(), "Drop");
  EXPECT_FALSE(w->prefab->inScene());
  EXPECT_EQ(GameObject::Find("Drop"), nullptr);  // templates are not part of the scene

  // The event is raised without an argument. The first binding supplies its own literal, "hello",
  // to Say, and the second calls Hit, which only counts. That is why the journal holds one entry
  // while hits is 1.
  w->onClick.Invoke();
  EXPECT_THAT(Journal(), ElementsAre("said hello"));
  EXPECT_EQ(velmora_test::ComponentOf<Target>(*target).hits, 1);
}

TEST_F(SceneFileTest, FieldsAreWrittenBackAsJsonForTheDriver) {
  content.Scene("Full", kFullScene);
  engine().LoadSceneNow("Full");
  Widget* w = GameObject::FindComponentByPath<Widget>("Canvas/Button");
  ASSERT_NE(w, nullptr);
  // Owns the allocator that the written values take their memory from, so it has to outlive each
  // value the lambda returns.
  rapidjson::Document doc;
  // Finds the field by its reflected name and writes its current value as JSON. EXPECT_NE is used
  // because a fatal ASSERT cannot return from a function that yields a value; the null check below
  // then keeps a missing field from being dereferenced.
  auto field = [&](const char* name) {
    const engine::FieldInfo* f = w->typeInfo().FindField(name);
    EXPECT_NE(f, nullptr) << name;
    engine::Json out;
    if (f) f->write(*w, out, doc.GetAllocator());
    return out;
  };
  EXPECT_EQ(field("count").GetInt(), 3);
  EXPECT_STREQ(field("slot").GetString(), "Chest");
  EXPECT_STREQ(field("tint").GetString(), "#FF000080");
  // A reference is written as an object whose key tells its kind: path for a scene object,
  // component for a component's type, prefab for a template. Ids from the file do not come back.
  EXPECT_STREQ(field("window")["path"].GetString(), "Canvas/Window");
  EXPECT_STREQ(field("target")["component"].GetString(), "Target");
  EXPECT_STREQ(field("prefab")["prefab"].GetString(), "Drop");
  EXPECT_STREQ(field("onClick")[0]["method"].GetString(), "Target.Say");
  auto* target = GameObject::FindComponent<Target>("Target");
  ASSERT_NE(target, nullptr);
  // Calls the handler by its name, as a text from outside would, and the journal proves that the
  // argument arrived.
  EXPECT_TRUE(engine::InvokeMethod(*target, "Say", engine::Arg("from the driver")));
  EXPECT_THAT(Journal(), ElementsAre("said from the driver"));
}

TEST_F(SceneFileTest, AnUnreadableSceneFailsWithTheFileTheObjectPathAndTheField) {
  struct Case {
    const char* json;
    std::vector<std::string> parts;
  };
  const std::string file = (content.root() / "scenes" / "Bad.scene.json").string();
  // The cases go from an unknown component through fields, references, enumerations, prefabs and
  // bindings to object keys, duplicate ids and broken syntax. Where a part starts with ": A: ", it
  // also pins the object path between the file and the field. The nested first case expects the
  // full path A/B.
  const Case cases[] = {
      {R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Nope"}]}]}]})",
       {"A/B", "unknown component type \"Nope\""}},
      {R"({"objects": [{"name": "A", "components": [{"type": "Widget", "fields": {"cuont": 1}}]}]})",
       {": A: Widget.cuont: unknown field"}},
      {R"({"objects": [{"name": "A", "components": [{"type": "Widget", "fields": {"count": "x"}}]}]})",
       {": A: Widget.count: expected a whole number, got the text \"x\""}},
      {R"({"objects": [{"name": "A", "components": [{"type": "Widget", "fields": {"window": {"ref": "gone"}}}]}]})",
       {": A: Widget.window: unknown reference \"gone\""}},
      {R"({"objects": [{"name": "A", "id": "a", "components": [{"type": "Widget", "fields": {"target": {"ref": "a"}}}]}]})",
       {"Widget.target: reference \"a\" is not a", "Target"}},
      {R"({"objects": [{"name": "A", "components": [{"type": "Widget", "fields": {"slot": "Feet"}}]}]})",
       {"Widget.slot: unknown enumeration member \"Feet\""}},
      {R"({"objects": [{"name": "A", "components": [{"type": "Widget", "fields": {"slot": 7}}]}]})",
       {": A: Widget.slot: 7 is not a member of the enumeration", "Chest (", "Head ("}},
      {R"({"objects": [{"name": "A", "components": [{"type": "Widget", "fields": {"prefab": {"prefab": "Nothing"}}}]}]})",
       {"Nothing.prefab.json: cannot be read"}},
      {R"({"objects": [{"name": "A", "components": [{"type": "Widget", "fields": {"onClick": [{"target": {"ref": "x"}, "method": "Target.Fly"}]}}]}]})",
       {"Widget.onClick: Target has no handler \"Fly\""}},
      {R"({"objects": [{"name": "A", "colour": 1}]})", {": A: unknown key \"colour\""}},
      {R"({"objects": [{"name": "A", "id": "x"}, {"name": "B", "id": "x"}]})",
       {": B: the id \"x\" is used twice"}},
      {R"({"objects": [{"name": "A"},]  ,, })", {"invalid JSON at byte"}},
  };
  for (const Case& c : cases) {
    const std::string message = LoadError(c.json);
    // Cutting "Bad.scene.json" off the end leaves the folder, up to and including the separator
    // after scenes, and that prefix is what each message must contain. The prefab case names a
    // file of its own in its parts.
    EXPECT_THAT(message,
                HasSubstr(file.substr(0, file.size() - std::string("Bad.scene.json").size())))
        << c.json;
    for (const std::string& part : c.parts) EXPECT_THAT(message, HasSubstr(part)) << c.json;
    // Each case calls its first root object A, so this lookup would find whatever a half-finished
    // load had left behind.
    EXPECT_EQ(GameObject::FindByPath("A"), nullptr) << "nothing of a failed file is kept";
  }
}

TEST_F(SceneFileTest,
       ABindingWithoutALiteralPassesTheEventsArgumentAndOwnedListenersDieWithTheirOwner) {
  // The binding names object t, and the "Target." in front of the method selects which component
  // of that object receives the call.
  content.Scene("Toggle", R"({"objects": [{"name": "T", "id": "t", "components": [
      {"type": "Target"},
      {"type": "Widget", "fields": {"onClick": [{"target": {"ref": "t"}, "method": "Target.Say"}]}}]}]})");
  engine().LoadSceneNow("Toggle");
  Widget* w = GameObject::FindComponent<Widget>("T");
  ASSERT_NE(w, nullptr);
  // The listener below is tied to this object, which is separate from T so that it can be
  // destroyed without touching the widget.
  GameObject& owner = GameObject::Create("Owner");
  w->onClick.AddListener(owner, [](const engine::Arg&) { coretest::Note("owned listener"); });
  // With no literal in the binding, the text given to Invoke reaches Say. The binding from the
  // file runs before the listener added in code, which fixes the order of the two journal entries.
  w->onClick.Invoke(std::string("dynamic"));
  engine::Object::Destroy(owner);
  // A frame has to run after Destroy so that the owner is really gone before the next Invoke.
  engine().RunFrame();
  w->onClick.Invoke(engine::Arg(true));  // Say takes a text: reported, the others still run
  // Still two entries after the second Invoke: Say did not accept the bool, and the listener went
  // with its owner.
  EXPECT_THAT(Journal(), ElementsAre("said dynamic", "owned listener"));

  // Although Widget is registered, an instance made by hand has neither a type name nor an object
  // behind it, and asking for the object throws instead of returning an invalid reference.
  Widget loose;  // never added to an object
  EXPECT_EQ(loose.typeInfo().name(), "unregistered");
  EXPECT_THROW((void)loose.gameObject(), engine::MissingReferenceError);
}

TEST_F(SceneFileTest, ABindingMayPassAnObjectWhichCopiesRemapAndWhoseLossSkipsTheHandler) {
  content.Scene("Arena", R"({"objects": [{"name": "Panel", "id": "panel", "children": [
      {"name": "Window", "id": "window"},
      {"name": "Button", "components": [{"type": "Target"},
        {"type": "Widget", "fields": {"onClick": [
          {"target": {"ref": "panel"}, "method": "Target.Show", "arg": {"ref": "window"}}]}}]}],
      "components": [{"type": "Target"}]}]})");
  engine().LoadSceneNow("Arena");
  GameObject* panel = GameObject::FindByPath("Panel");
  ASSERT_NE(panel, nullptr);
  Widget* w = GameObject::FindComponentByPath<Widget>("Panel/Button");
  ASSERT_NE(w, nullptr);
  w->onClick.Invoke();

  // The copy's binding must lead to the copy's own Panel and Window, not to those of the original.
  GameObject& copy = engine::Instantiate(*panel);
  // Show records the path at the moment of the call, so renaming before the Invoke is what tells
  // the two windows apart in the journal.
  copy.SetName("Copy");
  // Window is child 0 and Button child 1, in the order of the file.
  engine::Transform* copiedButton = copy.transform().GetChild(1);
  ASSERT_NE(copiedButton, nullptr);
  velmora_test::ComponentOf<Widget>(copiedButton->gameObject()).onClick.Invoke();

  engine::Object::Destroy(GameObject::FindByPath("Panel/Window"));
  engine().RunFrame();
  // The window this binding passes is destroyed by now. Show takes a reference and cannot be given
  // nothing, so the handler is skipped and the journal keeps its two entries.
  w->onClick.Invoke();
  EXPECT_THAT(Journal(), ElementsAre("shown Panel/Window", "shown Copy/Window"));
}

// Ping refers to itself through window and to Pong through prefab, and Pong refers back to Ping.
// Loading ends only if a template can be found by name while its own fields are still being read.
TEST_F(SceneFileTest, PrefabsMayReferToThemselvesAndEachOther) {
  content.Prefab("Ping", R"({"object": {"name": "Ping", "components": [
      {"type": "Widget", "fields": {"prefab": {"prefab": "Pong"}, "window": {"prefab": "Ping"}}}]}})");
  content.Prefab("Pong", R"({"object": {"name": "Pong", "components": [
      {"type": "Widget", "fields": {"prefab": {"prefab": "Ping"}}}]}})");
  GameObject& ping = engine::LoadPrefab("Ping");
  Widget* w = ping.GetComponent<Widget>();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->window.get(), &ping);
  ASSERT_NE(w->prefab.get(), nullptr);
  // Following Ping to Pong and back arrives at the same template object, not at a second copy of
  // it.
  EXPECT_EQ(velmora_test::ComponentOf<Widget>(*w->prefab).prefab.get(), &ping);
  EXPECT_EQ(&engine::LoadPrefab("Ping"), &ping);  // read once
}

}  // namespace
