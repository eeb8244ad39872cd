/*
 * Signs players in and out of the cloud service and keeps the one session in shared state: the
 * user, the refresh token and the ID token. The sign-in methods post through SessionRequest, and
 * TakeSession stores a complete answer and also puts the refresh token in the credential store. On
 * a later start Reload brings that token back, and CheckDependencies then asks which user it
 * belongs to; until that or a new sign-in succeeds, CurrentUser is empty and GetIdToken fails.
 * Sign-out clears the local session without waiting for the service.
 */
#include "services/CloudAuth.h"

#include <cstdint>

#include "CloudRequest.h"
#include "engine/log/Log.h"
#include "engine/storage/CredentialStore.h"

namespace services {
namespace {

using detail::CloudAnswer;
using detail::JsonObject;
using detail::Text;

constexpr const char* kRefreshTokenKey = "cloud.refreshToken";

// After Reload the refresh token can be set while the user and the ID token are still empty, so
// one member being set does not prove that the others are.
struct State {
  std::optional<CloudUser> user;
  std::string refreshToken;
  std::string idToken;
};
State& S() {
  static State s;
  return s;
}

// Counts sign-outs: an answer to a request sent before one is dropped, so a sign-in or token
// answer still on its way cannot sign the player in again after the sign-out.
std::uint64_t& SignOuts() {
  // Kept outside State, so that Forget and Reload, which replace the whole State, do not set the
  // count back.
  static std::uint64_t n = 0;
  return n;
}

template <class T>
Task<T> FailedAnswer(const CloudAnswer& a, std::string why) {
  // The code "network" is set when no answer came or the request could not be sent; with other
  // codes the service did answer.
  return a.code == "network" ? Task<T>::Unreachable(std::move(why))
                             : Task<T>::Failed(std::move(why));
}

CloudUser UserFrom(const rapidjson::Value& o) {
  CloudUser u;
  u.uid = Text(o, "uid");
  u.email = Text(o, "email");
  u.displayName = Text(o, "displayName");
  u.provider = Text(o, "provider");
  auto v = o.FindMember("emailVerified");
  // A missing member, or one that is not a boolean, counts as not verified.
  u.emailVerified = v != o.MemberEnd() && v->value.IsBool() && v->value.GetBool();
  return u;
}

std::string Why(const CloudAnswer& a) {
  return a.message + " (" + a.code + ")";
}

// A session answer: the user, a fresh ID token and the refresh token that is remembered.
bool TakeSession(const CloudAnswer& a) {
  const std::string refresh = Text(a.json, "refreshToken");
  const std::string id = Text(a.json, "idToken");
  CloudUser user = UserFrom(a.json);
  // All three are checked before anything is stored, so an incomplete answer leaves the session as
  // it was.
  if (refresh.empty() || id.empty() || user.uid.empty()) return false;
  engine::log::RegisterSecret(refresh);
  engine::log::RegisterSecret(id);
  S().refreshToken = refresh;
  S().idToken = id;
  S().user = std::move(user);
  engine::CredentialStore::Set(kRefreshTokenKey, refresh);
  return true;
}

void SessionRequest(const std::string& path, const std::string& body,
                    CloudAuth::UserCallback done) {
  // The count is copied when the request leaves and compared when the answer comes: sent at 2 and
  // answered after a sign-out made it 3, the answer is dropped even if it succeeded.
  detail::CloudPost(path, body, [done = std::move(done), at = SignOuts()](CloudAnswer& a) {
    if (at != SignOuts()) return done(Task<CloudUser>::Failed("signed out meanwhile"));
    if (!a.ok) return done(FailedAnswer<CloudUser>(a, Why(a)));
    if (!TakeSession(a))
      return done(Task<CloudUser>::Failed("the sign-in answer of the cloud service is incomplete"));
    done(Task<CloudUser>::Done(*S().user));
  });
}

void Forget() {
  // Memory and the credential store are cleared together; a token left in the store would come
  // back with the next Reload.
  S() = State{};
  engine::CredentialStore::Delete(kRefreshTokenKey);
}

}  // namespace

const char* DependencyStatusName(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::Available:
      return "Available";
    case DependencyStatus::UnavailableMissing:
      return "UnavailableMissing";
    case DependencyStatus::UnavailableOther:
      return "UnavailableOther";
  }
  return "UnavailableOther";
}

void CloudAuth::Reload() {
  S() = State{};
  if (auto token = engine::CredentialStore::Get(kRefreshTokenKey)) S().refreshToken = *token;
}

void CloudAuth::CheckDependencies(std::function<void(DependencyStatus)> done) {
  if (detail::CloudBase().empty()) return done(DependencyStatus::UnavailableMissing);
  // A lookup is of use only while a remembered token has no user yet. In the other cases any
  // answer at all, even an error status, shows that the cloud can be reached.
  if (S().refreshToken.empty() || S().user) {
    // Ask the service something harmless, so an unreachable cloud is told apart.
    detail::CloudGet(detail::CloudPath("remoteConfig"), [done = std::move(done)](CloudAnswer& a) {
      done(a.status == 0 ? DependencyStatus::UnavailableOther : DependencyStatus::Available);
    });
    return;
  }
  const std::string refresh = S().refreshToken;
  detail::CloudPost(detail::CloudPath("lookup"), JsonObject({{"refreshToken", refresh}}),
                    [done = std::move(done), refresh](CloudAnswer& a) {
                      if (a.status == 0) return done(DependencyStatus::UnavailableOther);
                      if (a.ok) {
                        // The lookup restores the user only; the ID token is not set here, so
                        // after a Reload the next GetIdToken has to request one.
                        S().user = UserFrom(a.json);
                      } else if (a.status == 401 && S().refreshToken == refresh) {
                        engine::log::Info("The remembered cloud session has ended; sign in again.");
                        Forget();
                      }
                      // A refusal by the service still means Available; whether a session was
                      // restored shows in CurrentUser.
                      done(DependencyStatus::Available);
                    });
}

void CloudAuth::SignInWithEmailAndPassword(const std::string& email, const std::string& password,
                                           UserCallback done) {
  engine::log::RegisterSecret(password);
  SessionRequest(detail::CloudPath("signInWithPassword"),
                 JsonObject({{"email", email}, {"password", password}}), std::move(done));
}

void CloudAuth::CreateUserWithEmailAndPassword(const std::string& email,
                                               const std::string& password, UserCallback done) {
  engine::log::RegisterSecret(password);
  SessionRequest(detail::CloudPath("signUp"),
                 JsonObject({{"email", email}, {"password", password}}), std::move(done));
}

void CloudAuth::SendEmailVerification(DoneCallback done) {
  if (!S().user || S().refreshToken.empty())
    return done(Task<bool>::Failed("no user is signed in"));
  detail::CloudPost(detail::CloudPath("sendEmailVerification"),
                    JsonObject({{"refreshToken", S().refreshToken}}),
                    [done = std::move(done)](CloudAnswer& a) {
                      if (!a.ok) return done(Task<bool>::Failed(Why(a)));
                      done(Task<bool>::Done(true));
                    });
}

void CloudAuth::SendPasswordResetEmail(const std::string& email, DoneCallback done) {
  detail::CloudPost(detail::CloudPath("sendPasswordReset"), JsonObject({{"email", email}}),
                    [done = std::move(done)](CloudAnswer& a) {
                      if (!a.ok) return done(Task<bool>::Failed(Why(a)));
                      done(Task<bool>::Done(true));
                    });
}

void CloudAuth::SignInWithGameServicesCode(const std::string& serverCode, UserCallback done) {
  engine::log::RegisterSecret(serverCode);
  SessionRequest(detail::CloudPath("signInWithGameServices"),
                 JsonObject({{"serverCode", serverCode}}), std::move(done));
}

void CloudAuth::SignInWithSocialToken(const std::string& accessToken, UserCallback done) {
  engine::log::RegisterSecret(accessToken);
  SessionRequest(detail::CloudPath("signInWithSocial"), JsonObject({{"accessToken", accessToken}}),
                 std::move(done));
}

const std::optional<CloudUser>& CloudAuth::CurrentUser() {
  return S().user;
}

void CloudAuth::GetIdToken(bool forceRefresh, TokenCallback done) {
  if (!S().user || S().refreshToken.empty())
    return done(Task<std::string>::Failed("no user is signed in"));
  // The kept ID token is handed out without a look at its age; a caller that needs a new one
  // passes forceRefresh.
  if (!forceRefresh && !S().idToken.empty()) return done(Task<std::string>::Done(S().idToken));
  const std::string refresh = S().refreshToken;
  detail::CloudPost(detail::CloudPath("token"), JsonObject({{"refreshToken", refresh}}),
                    [done = std::move(done), refresh, at = SignOuts()](CloudAnswer& a) {
                      if (at != SignOuts())
                        return done(Task<std::string>::Failed("signed out meanwhile"));
                      if (!a.ok) {
                        // The same rule as in CheckDependencies: a 401 says nothing about a token
                        // that has replaced the one sent.
                        if (a.status == 401 && S().refreshToken == refresh) Forget();
                        return done(FailedAnswer<std::string>(a, Why(a)));
                      }
                      // A token answer is taken like a sign-in answer, so it must also carry the
                      // uid and a refresh token, and it replaces the user and the remembered
                      // token.
                      if (!TakeSession(a))
                        return done(Task<std::string>::Failed(
                            "the token answer of the cloud service is incomplete"));
                      done(Task<std::string>::Done(S().idToken));
                    });
}

void CloudAuth::SignOut() {
  // Copied before Forget wipes it, since the service still has to be told. The local session ends
  // first, so a failed request below is only logged.
  const std::string refresh = S().refreshToken;
  ++SignOuts();
  Forget();
  if (refresh.empty()) return;
  detail::CloudPost(detail::CloudPath("signOut"), JsonObject({{"refreshToken", refresh}}),
                    [](CloudAnswer& a) {
                      if (!a.ok) engine::log::Warning("Cloud sign-out failed: {}", Why(a));
                    });
}

// ---- awaitable forms ----

Awaitable<DependencyStatus> CloudAuth::CheckDependencies() {
  // Passing a continuation picks the callback overload; without the argument the lambda would call
  // this method again.
  return Awaiting<DependencyStatus>([](auto done) { CheckDependencies(std::move(done)); });
}

Awaitable<Task<CloudUser>> CloudAuth::SignInWithEmailAndPassword(const std::string& email,
                                                                 const std::string& password) {
  // Capturing by reference works here and in the forms below because Awaiting runs the lambda
  // before it returns, and the callback form writes the texts into the request body at once.
  return Awaiting<Task<CloudUser>>(
      [&](auto done) { SignInWithEmailAndPassword(email, password, std::move(done)); });
}

Awaitable<Task<CloudUser>> CloudAuth::CreateUserWithEmailAndPassword(const std::string& email,
                                                                     const std::string& password) {
  return Awaiting<Task<CloudUser>>(
      [&](auto done) { CreateUserWithEmailAndPassword(email, password, std::move(done)); });
}

Awaitable<Task<bool>> CloudAuth::SendEmailVerification() {
  return Awaiting<Task<bool>>([](auto done) { SendEmailVerification(std::move(done)); });
}

Awaitable<Task<bool>> CloudAuth::SendPasswordResetEmail(const std::string& email) {
  return Awaiting<Task<bool>>([&](auto done) { SendPasswordResetEmail(email, std::move(done)); });
}

Awaitable<Task<CloudUser>> CloudAuth::SignInWithGameServicesCode(const std::string& serverCode) {
  return Awaiting<Task<CloudUser>>(
      [&](auto done) { SignInWithGameServicesCode(serverCode, std::move(done)); });
}

Awaitable<Task<CloudUser>> CloudAuth::SignInWithSocialToken(const std::string& accessToken) {
  return Awaiting<Task<CloudUser>>(
      [&](auto done) { SignInWithSocialToken(accessToken, std::move(done)); });
}

Awaitable<Task<std::string>> CloudAuth::GetIdToken(bool forceRefresh) {
  return Awaiting<Task<std::string>>([&](auto done) { GetIdToken(forceRefresh, std::move(done)); });
}

}  // namespace services
