#pragma once
// AnimatorController: the data an Animator runs, read from content/animators/NAME.animator.json:
//   {"parameters": [{"name": "Ready", "type": "bool"}, {"name": "State", "type": "int"},
//                   {"name": "Speed", "type": "float", "default": 1}, {"name": "Slash",
//                   "type": "trigger"}],
//    "states": [{"name": "Idle", "clip": "Idle", "length": 1.0, "loop": true},
//               {"name": "Slash", "clip": "Slash", "length": 0.6, "next": "Idle"}],
//    "default": "Idle",
//    "transitions": [{"from": "Any", "to": "Slash", "conditions": [{"param": "Slash"}]},
//                    {"from": "Idle", "to": "Dead",
//                     "conditions": [{"param": "State", "op": "==", "value": 9}]}]}
// A condition without "op" asks a bool or trigger to be set ("op": "not" asks a bool to be clear);
// numbers compare with "==", "!=", ">" or "<". A state that does not loop moves to "next" when
// its clip has played. Loaded controllers are cached and shared; they never change.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine::world {

struct AnimatorController {
  enum class ParamType { Bool, Int, Float, Trigger };
  enum class Op { If, IfNot, Equals, NotEqual, Greater, Less };
  struct Parameter {
    std::string name;
    ParamType type = ParamType::Bool;
    float defaultValue = 0;
  };
  struct State {
    std::string name;
    std::string clip;  // empty: nothing plays
    float length = 0;
    bool loop = false;
    int next = -1;
  };
  struct Condition {
    int parameter = 0;
    Op op = Op::If;
    float value = 0;
  };
  struct Transition {
    int from = -1;  // -1: any state
    int to = 0;
    std::vector<Condition> conditions;
  };

  std::string id;
  std::vector<Parameter> parameters;
  std::vector<State> states;
  std::vector<Transition> transitions;
  int defaultState = 0;

  int FindParameter(std::string_view name) const;
  int FindState(std::string_view name) const;

  // Null with the reason in *error when the text is not a valid controller.
  static std::shared_ptr<const AnimatorController> Parse(std::string_view json, std::string id,
                                                         std::string* error);
  // Null (logged once) when the file is missing or invalid.
  static std::shared_ptr<const AnimatorController> Load(std::string_view id);
};

}  // namespace engine::world
