/*
 * Fills the mail screen with one button per letter. Each time it is enabled it drops the old
 * buttons and asks for the list again, and EmailHandler builds the new ones from the answer.
 */
#include "client/social/EmailScript.h"

#include "client/core/SystemMessage.h"
#include "client/net/APIManager.h"
#include "client/social/EmaiButton.h"
#include "client/social/SocialUi.h"
#include "engine/core/Registry.h"

namespace velmora {

void EmailScript::Reflect(engine::TypeBuilder& t) {
  t.Field("EmailContentButtons", &EmailScript::EmailContentButtons)
      .Field("emailButtonPrefab", &EmailScript::emailButtonPrefab)
      .Field("LetterBody", &EmailScript::LetterBody)
      .Field("SysMessageWindow", &EmailScript::SysMessageWindow)
      .Method("SetActive", &EmailScript::SetActive);
}

void EmailScript::OnEnable() {
  social::ClearChildren(EmailContentButtons);
  if (APIManager* api = APIManager::Find())
    StartCoroutine(api->GetAllEmaill([this](List<Ptr<GameEmail>> l) { EmailHandler(l); }));
}

void EmailScript::EmailHandler(const List<Ptr<GameEmail>>& letters) {
  // No list leaves the screen empty; null letters within a list are skipped.
  if (!letters) return;
  for (const auto& letter : *letters)
    if (letter) InittEmailButton(letter);
}

// Hands the button its letter and the common letter view. Returns null if no entry could be made
// or the prefab has no EmaiButton.
EmaiButton* EmailScript::InittEmailButton(const Ptr<GameEmail>& letter) {
  engine::GameObject* o = social::NewEntry(emailButtonPrefab, EmailContentButtons);
  auto* entry = o ? o->GetComponent<EmaiButton>() : nullptr;
  if (entry == nullptr) return nullptr;
  entry->Email = letter;
  entry->EmailBody = LetterBody;
  return entry;
}

// Affects only the letter view, not the list of buttons.
void EmailScript::SetActive(bool shown) {
  social::Show(LetterBody, shown);
}

}  // namespace velmora
