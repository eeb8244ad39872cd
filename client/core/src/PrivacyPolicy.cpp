/*
 * Shows the privacy window at start until the player has accepted it; the "PrivacyPolicy"
 * preference remembers this, and a nonzero value keeps the window from being opened.
 */
#include "client/core/PrivacyPolicy.h"

#include "client/core/Configuration.h"
#include "engine/core/GameObject.h"
#include "engine/storage/PlayerPrefs.h"
#include "services/Browser.h"

namespace velmora {

void PrivacyPolicy::Start() {
  if (engine::PlayerPrefs::GetInt("PrivacyPolicy", 0) != 0) return;
  if (auto* window = PrivacyPolicyWindow.get()) window->SetActive(true);
}

// Opening the page does not count as acceptance; only SetReadPrivacyPolicy stores it.
void PrivacyPolicy::ReadPrivacyPolicy() {
  services::OpenURL(Configuration::privacyPage);
}

void PrivacyPolicy::SetReadPrivacyPolicy() {
  engine::PlayerPrefs::SetInt("PrivacyPolicy", 1);
  if (auto* window = PrivacyPolicyWindow.get()) window->SetActive(false);
}

void PrivacyPolicy::Reflect(engine::TypeBuilder& t) {
  t.Field("PrivacyPolicyWindow", &PrivacyPolicy::PrivacyPolicyWindow);
  t.Method("ReadPrivacyPolicy", &PrivacyPolicy::ReadPrivacyPolicy);
  t.Method("SetReadPrivacyPolicy", &PrivacyPolicy::SetReadPrivacyPolicy);
}

}  // namespace velmora
