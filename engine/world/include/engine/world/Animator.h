#pragma once
// Animator: runs an AnimatorController. Parameters are set by name; a change moves the state
// machine at once (the first transition whose conditions hold; triggers it used are consumed), so
// the length of the clip that now plays can be asked straight away. Each frame the state's time
// advances and a finished clip that does not loop hands over to its next state. Setting a
// parameter the controller lacks is logged once and ignored. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/world/AnimatorController.h"

namespace engine::world {

class Animator : public Component {
 public:
  std::string controller;  // content id under animators/

  void SetBool(std::string_view name, bool value);
  void SetInteger(std::string_view name, int value);
  void SetFloat(std::string_view name, float value);
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  bool GetBool(std::string_view name) const;
  int GetInteger(std::string_view name) const;
  float GetFloat(std::string_view name) const;
  bool HasParameter(std::string_view name) const;

  // Name of the current state ("" without a controller).
  const std::string& currentState() const;
  // Length in seconds of the clip playing now; 0 when none plays.
  float currentClipLength() const;
  float currentStateTime() const { return time_; }
  void Play(std::string_view state);

  // Uses an already loaded controller (tests, generated figures).
  void SetController(std::shared_ptr<const AnimatorController> c);

  void Awake() override;
  void Update() override;
  static void Reflect(TypeBuilder& t);

 private:
  int Param(std::string_view name, AnimatorController::ParamType type) const;
  void Evaluate();
  void Enter(int state);

  std::shared_ptr<const AnimatorController> data_;
  std::vector<float> values_;
  int state_ = -1;
  float time_ = 0;
  mutable std::vector<std::string> warned_;
};

}  // namespace engine::world
