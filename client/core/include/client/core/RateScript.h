#pragma once
// The rating window: five stars. Up to three stars thank the player and light the stars given;
// four or five open the game's page in the application store. Any answer is final on the device
// ("rate" := "true") and hides the rate button.
#include <string>

#include "engine/core/Component.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace velmora {

class RateScript : public engine::Component {
 public:
  engine::Ref<engine::ui::Text> Message;
  engine::Ref<engine::ui::Toggle> Toggle_1, Toggle_2, Toggle_3, Toggle_4, Toggle_5;
  engine::Ref<engine::GameObject> RateButton;

  // `star` is the tapped star object, named "1" ... "5" (what the stars are bound to).
  void SetStars(const engine::GameObject& star);
  // The same by the star's name.
  void SetStarsNamed(const std::string& name);

  static void Reflect(engine::TypeBuilder& t);
};

}  // namespace velmora
