/*
 * Provides two components that scene files can name, so that tests can follow values from JSON
 * into C++ members and back. Each Reflect function pairs a name with a member pointer, and
 * RegisterSceneFixtures must run before a file that uses the types is loaded. Target's methods
 * leave traces, a counter or a journal entry, which show that an event binding reached it. The
 * EnumNames specialization supplies the texts for the slot field.
 */
#pragma once
// Components with one field of every serialized kind, shared by the scene and Instantiate tests.
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CoreTestSupport.h"
#include "engine/core/Color.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"

namespace coretest {

enum class Slot { Head, Chest, Legs };

class Target : public engine::Component {
 public:
  int hits = 0;
  void Hit() { ++hits; }
  void Say(std::string text) { Note("said " + text); }
  void Show(engine::GameObject& window) { Note("shown " + window.path()); }
  // The texts given here are the names that files and error messages use, so renaming a member in
  // C++ changes nothing for a scene, but changing a text does.
  static void Reflect(engine::TypeBuilder& t) {
    t.Field("hits", &Target::hits).Method("Hit", &Target::Hit).Method("Say", &Target::Say);
    t.Method("Show", &Target::Show);
  }
};

class Widget : public engine::Component {
 public:
  int count = 0;
  float speed = 0;
  bool visible = false;
  std::string caption;
  engine::Color tint;
  engine::Vector2 size;
  engine::Vector3 offset;
  Slot slot = Slot::Head;
  std::vector<int> numbers;
  std::vector<engine::Ref<engine::GameObject>> items;
  engine::Ref<engine::GameObject> window;
  engine::Ref<Target> target;
  engine::Ref<engine::GameObject> prefab;
  engine::Event onClick;
  static void Reflect(engine::TypeBuilder& t) {
    t.Field("count", &Widget::count).Field("speed", &Widget::speed);
    t.Field("visible", &Widget::visible).Field("caption", &Widget::caption);
    t.Field("tint", &Widget::tint).Field("size", &Widget::size).Field("offset", &Widget::offset);
    t.Field("slot", &Widget::slot).Field("numbers", &Widget::numbers);
    t.Field("items", &Widget::items).Field("window", &Widget::window);
    t.Field("target", &Widget::target).Field("prefab", &Widget::prefab);
    t.Field("onClick", &Widget::onClick);
  }
};

inline void RegisterSceneFixtures() {
  engine::ComponentRegistry::Register<Target>();
  engine::ComponentRegistry::Register<Widget>();
}

}  // namespace coretest

// The specialization belongs to the engine's template and so stands outside namespace coretest.
// The array size is written out and has to grow with the enumeration.
template <>
struct engine::EnumNames<coretest::Slot> {
  static constexpr std::array<std::pair<coretest::Slot, std::string_view>, 3> values{
      {{coretest::Slot::Head, "Head"},
       {coretest::Slot::Chest, "Chest"},
       {coretest::Slot::Legs, "Legs"}}};
};
