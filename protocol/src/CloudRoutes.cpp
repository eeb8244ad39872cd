/*
 * Holds the table of cloud routes, each with a name, a method and a path, and finds a row by its
 * name. Cloud searches the table that CloudRoutes builds, and hands out a reference into it.
 */
#include "protocol/CloudRoutes.h"

#include <stdexcept>
#include <string>

namespace velmora::protocol {

// The function-local static is built once, on the first call, even when several threads call
// together. Rows are never changed afterwards, so references to them stay valid.
const std::vector<CloudRoute>& CloudRoutes() {
  constexpr Method G = Method::Get, P = Method::Post;
  static const std::vector<CloudRoute> table = {
      // Accounts and tokens
      {"signUp", P, "/v1/accounts/signUp"},
      {"signInWithPassword", P, "/v1/accounts/signInWithPassword"},
      {"verifyEmail", G, "/v1/accounts/verifyEmail"},
      {"sendPasswordReset", P, "/v1/accounts/sendPasswordReset"},
      {"sendEmailVerification", P, "/v1/accounts/sendEmailVerification"},
      {"resetPassword", P, "/v1/accounts/resetPassword"},
      {"signInWithGameServices", P, "/v1/accounts/signInWithGameServices"},
      {"signInWithSocial", P, "/v1/accounts/signInWithSocial"},
      {"lookup", P, "/v1/accounts/lookup"},
      {"signOut", P, "/v1/accounts/signOut"},
      {"token", P, "/v1/token"},
      // Remote values and the file store
      {"remoteConfig", G, "/v1/remoteConfig"},
      {"downloadUrl", G, "/v1/storage/downloadUrl"},
      {"object", G, "/v1/storage/object"},
      // Reports and push
      {"crashlog", P, "/v1/crashlog"},
      {"analytics", P, "/v1/analytics"},
      {"pushRegister", P, "/v1/push/register"},
      {"pushSocket", G, "/v1/push/socket"},  // a WebSocket: the device's push channel
      // The realm's admin pages
      {"adminAccounts", G, "/realm-admin/accounts"},
      {"adminOutbox", G, "/realm-admin/outbox"},
      {"adminRemoteConfig", P, "/realm-admin/remote-config"},
      {"adminPush", P, "/realm-admin/push"},
  };
  return table;
}

// Names are compared exactly, in row order. An unknown name throws instead of giving null, so
// callers use the result without a check.
const CloudRoute& Cloud(std::string_view name) {
  for (const CloudRoute& route : CloudRoutes())
    if (route.name == name) return route;
  throw std::logic_error("No cloud route is named " + std::string(name) +
                         "; add its row to the cloud route table first.");
}

}  // namespace velmora::protocol
