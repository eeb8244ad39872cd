#pragma once
// Tutorial: lives on the long-lived holder object and hears every screen load. The first time a
// screen with tips is opened on this device (its "Tutorial_" + name mark is not 1), it shows the
// panel with that screen's pages. The configuration value "tutorial" = "off" keeps the tips away
// altogether (automated runs that do not play the tutorial).
#include <string>
#include <string_view>

#include "engine/core/Component.h"

namespace velmora {

class Tutorial : public engine::Component {
 public:
  engine::Ref<engine::GameObject> TutorialPanel;  // carries a TutorialPanel
  std::string scene;                              // the screen loaded last

  void OnSceneLoaded(const std::string& screen);
  static bool CanOpen(std::string_view name);
  void ShowPanel();

  void Awake() override;
  void Start() override;
  static void Reflect(engine::TypeBuilder& t);
};

}  // namespace velmora
