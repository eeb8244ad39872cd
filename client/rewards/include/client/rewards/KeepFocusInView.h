#pragma once
// KeepFocusInView: on a scroll view (beside its ScrollRect). When the keyboard's focus moves to a
// control inside the scrolled content that lies wholly or partly outside the viewport, the
// content moves just enough to show it, so a control reached by Tab is also seen. Main thread
// only.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace velmora {

class KeepFocusInView : public engine::Component {
 public:
  void LateUpdate() override;
  static void Reflect(engine::TypeBuilder&) {}

 private:
  engine::Ref<engine::GameObject> shown_;  // the focused control last brought into view
};

}  // namespace velmora
