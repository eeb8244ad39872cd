#pragma once
// ScenesManager: the screen flow bound to screen buttons, with the stored "PreviousScene" as the
// return address between screens. Every change of screen takes effect after the current frame,
// so the current screen is still the one being left while these run. Names are loaded as stored;
// they are not checked against the screens that exist. Main thread only.
#include <functional>
#include <string>

#include "engine/core/Component.h"

namespace velmora {

class ScenesManager : public engine::Component {
 public:
  // Server operations Back() starts, supplied by the request component: each gives the routine
  // to run. They run on the request component of the network holder (APIManager), since the
  // screen that starts them is being left.
  // Unset, the step is logged and skipped.
  using UpdateAvatarOperation =
      std::function<engine::Routine(int avatarId, std::function<void(bool)> done)>;
  using ArenaCancellationOperation = std::function<engine::Routine()>;
  static UpdateAvatarOperation updateAvatarOperation;
  static ArenaCancellationOperation arenaCancellationOperation;
  // Signs out of the cloud authentication service; supplied by the sign-in module.
  static std::function<void()> cloudSignOut;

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

  void Start() override;
  static void Reflect(engine::TypeBuilder& t);

 private:
  // The answer of UpdateAvatar; it arrives after the inventory has been left.
  static void ApplyAvatarAnswer(bool success);
  engine::Component& OperationRunner();

  std::function<void()> signOut_;  // taken when the screen starts
};

}  // namespace velmora
