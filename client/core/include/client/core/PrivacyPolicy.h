#pragma once
// The privacy-policy prompt: shown when its screen starts until accepted once on the device
// (stored "PrivacyPolicy" = 1).
#include "engine/core/Component.h"

namespace velmora {

class PrivacyPolicy : public engine::Component {
 public:
  engine::Ref<engine::GameObject> PrivacyPolicyWindow;

  void Start() override;
  // Opens the privacy-policy page in the system browser.
  void ReadPrivacyPolicy();
  void SetReadPrivacyPolicy();

  static void Reflect(engine::TypeBuilder& t);
};

}  // namespace velmora
