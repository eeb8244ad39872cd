#pragma once
// The social-network login of the sign-in screen: asks the social network for a login with the
// read permissions "public_profile" and "email" and hands the access token to FireAuth. The
// network's client is initialised once per process; later screens only report the activation.
#include "engine/core/Component.h"

namespace velmora {

class SocialLogin : public engine::Component {
 public:
  void CallSocialLogin();
  // Signs in with the access token the social network already holds.
  void LoginWithCurrentToken();

  void Awake() override;
  static void Reflect(engine::TypeBuilder& t);

 private:
  engine::Routine LogIn();
  void Continue(const std::string& accessToken);
};

}  // namespace velmora
