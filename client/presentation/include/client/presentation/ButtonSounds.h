#pragma once
// ButtonSounds: on the long-lived holder; gives every button of the game its click. After each
// screen load, and on the frame after a button wakes later (list rows, copies of templates, a
// window shown), a button without a ButtonClickSound gets one with ClickSound. These clicks play on
// an object of their own that outlives the button (the closing form), since a button may close its
// window or leave its screen on the same click. Buttons with a ButtonClickSound of their own in the
// scene keep it. Volume and mute come from the stored settings, as for every click. Main thread
// only.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"

namespace velmora {

class ButtonSounds : public engine::Component {
 public:
  int ClickSound = 0;

  // Gives the buttons of the loaded scenes (shown or not) their click; returns how many got one.
  int Sweep();

  void Awake() override;
  void Start() override;
  void Update() override;
  static void Reflect(engine::TypeBuilder& t);

 private:
  void Give(engine::ui::Button& button);
  std::vector<engine::Ref<engine::ui::Button>> woken_;  // since the last frame
};

}  // namespace velmora
