#pragma once
// The cooldown of an item view: after StartCooldown the view is dimmed for `cooldown` seconds.
// While time is left the mask's fill is 1 - (cooldown - timeLeft) / cooldown and the text shows
// the seconds left rounded up; at 0 StopCooldown hides both. The countdowns of every view run on
// one shared runner object ("CooldownRunner"), on the game clock. A view that starts with time
// left resumes its countdown. While time is left the view cannot be used (double click or a
// quick-slot tap).
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace velmora {

class CooldownItem : public engine::Component {
 public:
  float cooldown = 0;  // seconds
  engine::Color cooldownColor = engine::Color{0.5f, 0.5f, 0.5f, 0.75f};
  engine::Ref<engine::ui::Image> cooldownMask;
  engine::Ref<engine::ui::Text> cooldownText;
  float timeLeft = 0;  // seconds

  void StartCooldown();
  void StopCooldown();
  bool IsCooling() const { return timeLeft > 0; }

  // The mask's fill and the text for `timeLeft` seconds left of `cooldown`.
  static float MaskFill(float cooldown, float timeLeft);
  static int SecondsLeft(float timeLeft);

  void Start() override;
  static void Reflect(engine::TypeBuilder& t);

 private:
  friend class CooldownRunner;
  void ShowCountdown();  // mask and text for the current timeLeft
  bool running_ = false;
  int generation_ = 0;  // a restarted countdown ends the one before it
};

// The one object that runs every view's countdown; found in the screen or made on first use.
class CooldownRunner : public engine::Component {
 public:
  static CooldownRunner& Get();
  void Run(CooldownItem& item);
  static void Reflect(engine::TypeBuilder& t);

 private:
  engine::Routine Countdown(engine::Ref<CooldownItem> item, int generation);
};

}  // namespace velmora
