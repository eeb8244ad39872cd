#pragma once
// A running engine with the event system attached and helpers to build UI objects in code.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/gfx/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/UiComponents.h"

namespace engine::ui::test {

class UiFixture : public ::testing::Test {
 protected:
  UiFixture() {
    RegisterUiComponents();
    Screen::Set(1280, 720);
    Input::Reset();
    engine_ = std::make_unique<Engine>();
    EventSystem::current().Attach(*engine_);
  }
  ~UiFixture() override {
    EventSystem::current().Detach();
    engine_.reset();
    Input::Reset();
  }

  Engine& engine() { return *engine_; }

  GameObject& MakeCanvas(const std::string& name, int order) {
    GameObject& o = GameObject::Create(name);
    o.AddComponent<RectTransform>();
    o.AddComponent<Canvas>().sortingOrder = order;
    return o;
  }

  // A rectangle centred at (x, y) reference pixels from the parent's centre.
  GameObject& MakeRect(const std::string& name, GameObject& parent, Vector2 centre, Vector2 size) {
    GameObject& o = GameObject::Create(name, &parent.transform());
    auto& rt = o.AddComponent<RectTransform>();
    rt.SetAnchoredPosition(centre);
    rt.SetSizeDelta(size);
    return o;
  }

  GameObject& MakeImage(const std::string& name, GameObject& parent, Vector2 centre, Vector2 size) {
    GameObject& o = MakeRect(name, parent, centre, size);
    o.AddComponent<Image>();
    return o;
  }

  // Screen point of a reference position relative to the screen centre (scale 1 at 1280x720).
  static Vector2 At(Vector2 fromCentre) { return {640 + fromCentre.x, 360 + fromCentre.y}; }

  void Click(Vector2 p) {
    Input::QueuePointerMove(p);
    Input::QueuePointerButton(0, true);
    Input::QueuePointerButton(0, false);
    engine().RunFrame();
  }

  std::unique_ptr<Engine> engine_;
};

}  // namespace engine::ui::test
