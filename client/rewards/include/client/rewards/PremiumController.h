#pragma once
// PremiumController: the premium purchase window. The duration buttons choose Days, the confirm
// button buys them with crystals (SavePremium with the account id encrypted); the new premium
// time arrives with the hero over the socket. Main thread only.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/ui/Text.h"

namespace velmora {

class PremiumController : public engine::Component {
 public:
  int Days = 0;
  engine::Ref<engine::ui::Text> Text;

  void OnEnable() override;
  void Start() override;
  void SetDays(int days) { Days = days; }
  void BuyPrem();
  void updatePremDate(bool bought);
  static void Reflect(engine::TypeBuilder& t);

 private:
  engine::Coroutine pending_;
};

}  // namespace velmora
