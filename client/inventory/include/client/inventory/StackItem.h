#pragma once
// The count of an item view. A count above 1 shows the label, 1 hides it, 0 or less removes the
// view (through its cell when it sits in one).
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/ui/Text.h"

namespace velmora {

class StackCell;

class StackItem : public engine::Component {
 public:
  int defaultStack = 1;
  int maxStack = 10;
  engine::Ref<engine::GameObject> stackObject;
  engine::Ref<engine::ui::Text> stackText;
  engine::audio::AudioClipRef sound;

  int GetStack() const { return defaultStack; }
  void SetStack(int n);
  void AddStack(int n) { SetStack(defaultStack + n); }
  void ReduceStack(int n) { SetStack(defaultStack - n); }
  void ShowStack();
  void HideStack();
  StackCell* GetStackCell() const;

  void Awake() override;
  void Start() override;
  static void Reflect(engine::TypeBuilder& t);

 private:
  void UpdateCondition();
};

}  // namespace velmora
