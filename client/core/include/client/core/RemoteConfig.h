#pragma once
// The fetch of the remote values "pass" and "AdsCount" into Configuration. Every outcome is only
// logged; the values keep what they had until a fetch succeeds. Main thread only.
namespace velmora {

class RemoteConfig {
 public:
  // Sets the service up (empty defaults) and starts a fetch. Called once by the sign-in screen.
  static void InitializeRemoteConfig();
  // Starts another fetch, always fresh.
  static void FetchRemote();
};

}  // namespace velmora
