/*
 * Drives a loading bar from a list of named steps and hides its own game object once all of them
 * are marked done.
 */
#include "client/core/LoadingScript.h"

#include <algorithm>

namespace velmora {

void LoadingScript::Reflect(engine::TypeBuilder& t) {
  t.Field("loadingSlider", &LoadingScript::loadingSlider);
}

void LoadingScript::Awake() {
  // Filled only when empty, so steps already present keep their marks.
  if (loadingList.empty()) {
    loadingList.emplace("Connection", false);
    loadingList.emplace("GetCharacter", false);
  }
  if (engine::ui::Slider* bar = loadingSlider.get())
    bar->SetMaxValue(static_cast<float>(loadingList.size()));
}

void LoadingScript::Update() {
  const auto done = std::count_if(loadingList.begin(), loadingList.end(),
                                  [](const auto& step) { return step.second; });
  if (static_cast<std::size_t>(done) == loadingList.size()) gameObject().SetActive(false);
  // With one of two steps done, the bar stands at 1 of 2.
  if (engine::ui::Slider* bar = loadingSlider.get()) bar->SetValue(static_cast<float>(done));
}

}  // namespace velmora
