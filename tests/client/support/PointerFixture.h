#pragma once
// A game test played with the pointer and the keyboard: a 1280x720 screen, no input left over, and
// the event system reading the queued input each frame until the test ends.
#include <gtest/gtest.h>

#include "GameFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/gfx/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Input.h"

namespace velmora_test {

class PointerTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    engine::Screen::Set(1280, 720);
    engine::Input::Reset();
    engine::ui::EventSystem::current().Attach(engine());
  }
  void TearDown() override {
    engine::ui::EventSystem::current().Detach();
    engine::Input::Reset();
    GameTest::TearDown();
  }
  // A canvas covering the whole screen, named "Canvas".
  static engine::GameObject& ScreenCanvas() {
    auto& canvas = engine::GameObject::Create("Canvas");
    canvas.AddComponent<engine::RectTransform>().SetSizeDelta({1280, 720});
    canvas.AddComponent<engine::ui::Canvas>();
    return canvas;
  }
};

}  // namespace velmora_test
