#pragma once
// ScenesManager: the screen flow bound to screen buttons, with the stored "PreviousScene" as the
// return address between screens. Every change of screen takes effect after the current frame,
// so the current screen is still the one being left while these run. Names are loaded as stored;
// they are not checked against the screens that exist. Main thread only.
#include <string>

#include "engine/core/Component.h"

namespace velmora {

class ScenesManager : public engine::Component {
 public:
  void loadScene(const std::string& scenename);
  void Back();
  void LoadVendor(int vendorId);
  void LoadVendorFromCastle();
  void LoadArenaVendor();
  void logout();
  void RegistartionToBattle(const std::string& arenaType);
  void CancelationRegistrationBattle();
  void arena(engine::GameObject& window);
  void UpdateAvatar(bool success);

  static void Reflect(engine::TypeBuilder& t);

 private:
  // The answer of UpdateAvatar; it arrives after the inventory has been left.
  static void ApplyAvatarAnswer(bool success);
};

}  // namespace velmora
