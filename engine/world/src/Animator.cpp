/*
 * Runs a state machine whose layout sits in a shared, read-only AnimatorController, while
 * parameter values, current state and elapsed time belong to the Animator. Setting a parameter
 * tests the transitions at once; Update advances the clock and follows a finished state's next
 * link. Without a controller the calls change nothing and return empty results.
 */
#include "engine/world/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/log/Log.h"

namespace engine::world {

using PT = AnimatorController::ParamType;
using Op = AnimatorController::Op;

void Animator::Awake() {
  // A controller already handed over through SetController wins over the one named in the field.
  if (!data_ && !controller.empty()) SetController(AnimatorController::Load(controller));
}

void Animator::SetController(std::shared_ptr<const AnimatorController> c) {
  data_ = std::move(c);
  values_.clear();
  state_ = -1;
  if (!data_) return;
  // values_ runs parallel to the controller's parameters and must be filled before Evaluate
  // indexes it. Triggers start unset, whatever default they carry.
  for (const auto& p : data_->parameters)
    values_.push_back(p.type == PT::Trigger ? 0 : p.defaultValue);
  Enter(data_->defaultState);
  Evaluate();
}

// Gives the index into values_, or -1 for an unknown name or another type. A name is warned about
// once per Animator, so a setter called every frame does not flood the log.
int Animator::Param(std::string_view name, PT type) const {
  const int i = data_ ? data_->FindParameter(name) : -1;
  if (i >= 0 && data_->parameters[i].type == type) return i;
  if (std::find(warned_.begin(), warned_.end(), name) == warned_.end()) {
    warned_.emplace_back(name);
    log::Warning("Animator on {}: parameter \"{}\" does not exist or has another type",
                 gameObject().name(), name);
  }
  return -1;
}

void Animator::SetBool(std::string_view n, bool v) {
  if (int i = Param(n, PT::Bool); i >= 0) values_[i] = v ? 1.f : 0.f, Evaluate();
}
void Animator::SetInteger(std::string_view n, int v) {
  if (int i = Param(n, PT::Int); i >= 0) values_[i] = static_cast<float>(v), Evaluate();
}
void Animator::SetFloat(std::string_view n, float v) {
  if (int i = Param(n, PT::Float); i >= 0) values_[i] = v, Evaluate();
}
void Animator::SetTrigger(std::string_view n) {
  if (int i = Param(n, PT::Trigger); i >= 0) values_[i] = 1, Evaluate();
}
void Animator::ResetTrigger(std::string_view n) {
  // No Evaluate here: a transition that waits for the trigger to be unset is noticed at the next
  // evaluation.
  if (int i = Param(n, PT::Trigger); i >= 0) values_[i] = 0;
}
bool Animator::GetBool(std::string_view n) const {
  const int i = Param(n, PT::Bool);
  return i >= 0 && values_[i] != 0;
}
int Animator::GetInteger(std::string_view n) const {
  const int i = Param(n, PT::Int);
  return i >= 0 ? static_cast<int>(std::lround(values_[i])) : 0;
}
float Animator::GetFloat(std::string_view n) const {
  const int i = Param(n, PT::Float);
  return i >= 0 ? values_[i] : 0.f;
}
bool Animator::HasParameter(std::string_view n) const {
  return data_ && data_->FindParameter(n) >= 0;
}

const std::string& Animator::currentState() const {
  static const std::string none;
  return data_ && state_ >= 0 ? data_->states[state_].name : none;
}

float Animator::currentClipLength() const {
  if (!data_ || state_ < 0) return 0;
  const auto& s = data_->states[state_];
  return s.clip.empty() ? 0.f : s.length;
}

// Jumps without testing conditions and restarts the clock even when the state is already current.
// An unknown name is ignored.
void Animator::Play(std::string_view name) {
  if (!data_) return;
  if (const int s = data_->FindState(name); s >= 0) Enter(s);
}

void Animator::Enter(int state) {
  state_ = state;
  time_ = 0;
}

// Takes the first transition whose conditions all hold, so list order is priority, and follows at
// most one per call. A transition without conditions always holds, because all_of is true for an
// empty list.
void Animator::Evaluate() {
  if (!data_) return;
  for (const auto& t : data_->transitions) {
    if (t.from >= 0 && t.from != state_) continue;
    if (t.from < 0 && t.to == state_) continue;  // "any state" does not restart the current one
    const bool holds = std::all_of(t.conditions.begin(), t.conditions.end(), [&](const auto& c) {
      const float v = values_[c.parameter];
      switch (c.op) {
        case Op::If:
          return v != 0;
        case Op::IfNot:
          return v == 0;
        case Op::Equals:
          return std::fabs(v - c.value) < 1e-4f;
        case Op::NotEqual:
          return std::fabs(v - c.value) >= 1e-4f;
        case Op::Greater:
          return v > c.value;
        case Op::Less:
          return v < c.value;
      }
      return false;
    });
    if (!holds) continue;
    // Uses up the triggers of the transition taken; other set triggers wait for a later
    // evaluation.
    for (const auto& c : t.conditions)
      if (data_->parameters[c.parameter].type == PT::Trigger) values_[c.parameter] = 0;
    Enter(t.to);
    return;
  }
}

void Animator::Update() {
  if (!data_ || state_ < 0) return;
  time_ += Time::deltaTime();
  const auto& s = data_->states[state_];
  // Enter drops the overshoot: a state of length 0.5 left at 0.52 starts the next one at 0.
  // Looping states ignore next.
  if (!s.loop && s.next >= 0 && time_ >= s.length) {
    Enter(s.next);
    // Conditions for leaving the new state may already hold.
    Evaluate();
  }
}

void Animator::Reflect(TypeBuilder& t) {
  t.Field("controller", &Animator::controller);
  t.Method("SetTrigger", &Animator::SetTrigger);
  t.Method("Play", &Animator::Play);
}

}  // namespace engine::world
