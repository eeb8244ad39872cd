#pragma once
// Client of the cloud authentication service: e-mail sign-in and registration (the service mails
// the verification link), password reset mails, sign-in with a game-services server code or a
// social-network access token, the current user, ID tokens with forced refresh, and sign-out.
//
// The signed-in user is remembered between runs: the service's refresh token is kept in the
// protected credential store, and the next start (a new ServiceHost, then CheckDependencies)
// finds the user again without any input. Passwords, codes, access tokens, ID tokens and refresh
// tokens are registered with the log's redaction filter before they travel.
//
// Continuations run on the main thread, from the host's pump. Main thread only.
#include <functional>
#include <optional>
#include <string>

#include "services/Task.h"

namespace services {

struct CloudUser {
  std::string uid;
  std::string email;
  std::string displayName;
  std::string provider;  // "password", "gamesservices" or "social"
  bool emailVerified = false;
};

enum class DependencyStatus { Available, UnavailableMissing, UnavailableOther };
const char* DependencyStatusName(DependencyStatus status);

class CloudAuth {
 public:
  using UserCallback = std::function<void(const Task<CloudUser>&)>;
  using DoneCallback = std::function<void(const Task<bool>&)>;
  using TokenCallback = std::function<void(const Task<std::string>&)>;

  // Whether the cloud services can be used: a cloud address is configured and answers. Finds the
  // remembered user first, so CurrentUser() tells afterwards whether one is signed in.
  static void CheckDependencies(std::function<void(DependencyStatus)> done);

  static void SignInWithEmailAndPassword(const std::string& email, const std::string& password,
                                         UserCallback done);
  static void CreateUserWithEmailAndPassword(const std::string& email, const std::string& password,
                                             UserCallback done);
  // Asks the service to mail the signed-in user a verification link (the cloud emulator puts the
  // mail in its outbox). Fails when no user is signed in, the account has no e-mail address or it
  // is verified already.
  static void SendEmailVerification(DoneCallback done);
  static void SendPasswordResetEmail(const std::string& email, DoneCallback done);
  static void SignInWithGameServicesCode(const std::string& serverCode, UserCallback done);
  static void SignInWithSocialToken(const std::string& accessToken, UserCallback done);

  static const std::optional<CloudUser>& CurrentUser();
  // The current user's ID token; forceRefresh always asks the service for a new one.
  static void GetIdToken(bool forceRefresh, TokenCallback done);
  // Ends the session at the service and forgets the remembered user.
  static void SignOut();

  // Drops what this process knows and reads the remembered refresh token again (a new start).
  static void Reload();

  // The same calls, awaitable from a routine (Task.h).
  static Awaitable<DependencyStatus> CheckDependencies();
  static Awaitable<Task<CloudUser>> SignInWithEmailAndPassword(const std::string& email,
                                                               const std::string& password);
  static Awaitable<Task<CloudUser>> CreateUserWithEmailAndPassword(const std::string& email,
                                                                   const std::string& password);
  static Awaitable<Task<bool>> SendEmailVerification();
  static Awaitable<Task<bool>> SendPasswordResetEmail(const std::string& email);
  static Awaitable<Task<CloudUser>> SignInWithGameServicesCode(const std::string& serverCode);
  static Awaitable<Task<CloudUser>> SignInWithSocialToken(const std::string& accessToken);
  static Awaitable<Task<std::string>> GetIdToken(bool forceRefresh);
};

}  // namespace services
