#pragma once
// GetUnreadedEmailCount: the unread-mail badge, asked from the realm once when its screen
// starts. Main thread only.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

namespace velmora {

class GetUnreadedEmailCount : public engine::Component {
 public:
  engine::Ref<engine::GameObject> CountOfEmailWindow;
  engine::Ref<engine::ui::Text> CountOfEmailText;

  void Start() override;
  void UpdateInfoAbountCountOfUnreadedEmail();
  void ResponseHandler(std::int32_t count);
  static void Reflect(engine::TypeBuilder& t);
};

}  // namespace velmora
