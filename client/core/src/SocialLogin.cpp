/*
 * Gets an access token from the social network and hands it to a FireAuth component, which carries
 * on the sign-in. Awake prepares the network library. The two reflected methods are the ways in:
 * one runs the login dialog, the other tries the current token first, and both end in Continue.
 */
#include "client/core/SocialLogin.h"

#include "client/core/FireAuth.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "services/TestPlayers.h"

namespace velmora {

void SocialLogin::Awake() {
  // ActivateApp has to follow initialization: it is called directly when that is already done,
  // otherwise from the Init callback.
  if (services::SocialNetwork::IsInitialized()) {
    services::SocialNetwork::ActivateApp();
    return;
  }
  services::SocialNetwork::Init([] { services::SocialNetwork::ActivateApp(); });
}

void SocialLogin::CallSocialLogin() {
  StartCoroutine(LogIn());
}

engine::Routine SocialLogin::LogIn() {
  auto login = services::SocialNetwork::LogInWithReadPermissions({"public_profile", "email"});
  co_await login;
  const services::SocialLoginResult& result = login->result;
  // An empty token leaves by the same path as a cancelled login, so Continue is not reached
  // without a token from here.
  if (result.cancelled || result.accessToken.empty()) {
    engine::log::Info("User cancelled login");
    co_return;
  }
  Continue(result.accessToken);
}

void SocialLogin::LoginWithCurrentToken() {
  const auto token = services::SocialNetwork::CurrentAccessToken();
  if (!token) {
    CallSocialLogin();
    return;
  }
  Continue(*token);
}

void SocialLogin::Continue(const std::string& accessToken) {
  // A FireAuth on this same object wins; the lookup by object name is only the fallback.
  FireAuth* auth = GetComponent<FireAuth>();
  if (auth == nullptr) {
    engine::GameObject* other = engine::GameObject::Find("FireAuth");
    auth = other ? other->GetComponent<FireAuth>() : nullptr;
  }
  if (auth == nullptr) {
    engine::log::Error("SocialLogin: no FireAuth on this screen to sign in with.");
    return;
  }
  auth->socialAuth(accessToken);
}

void SocialLogin::Reflect(engine::TypeBuilder& t) {
  t.Method("CallSocialLogin", &SocialLogin::CallSocialLogin);
  t.Method("LoginWithCurrentToken", &SocialLogin::LoginWithCurrentToken);
}

}  // namespace velmora
