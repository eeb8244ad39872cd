/*
 * Represents one letter in the mail list and fills the letter view that the buttons share. Opening
 * a letter shows its text, marks it as read and rebuilds its reward entries as EmaiItem objects.
 * Deleting hides the view at once, but the button goes only when the request calls back.
 * PlayEffect is also used by EmaiItem.
 */
#include "client/social/EmaiButton.h"

#include "client/net/APIManager.h"
#include "client/social/EmaiItem.h"
#include "client/social/EmailScript.h"
#include "client/social/SocialUi.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Registry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RichText.h"

namespace velmora {

void PlayEffect(const engine::Ref<engine::GameObject>& effect, engine::GameObject& at) {
  const engine::GameObject* original = effect.get();
  engine::GameObject* parent = at.parentObject();
  if (original == nullptr || parent == nullptr) return;
  // The copy is placed under the parent of the given object, not under the object itself, because
  // callers destroy that object right after and the effect has to outlive it.
  engine::GameObject& copy = engine::Instantiate(*original, &parent->transform());
  copy.transform().SetLocalPosition(at.transform().localPosition());
  copy.SetActive(true);
  auto* canvas = copy.GetComponent<engine::ui::Canvas>();
  if (canvas == nullptr) canvas = &copy.AddComponent<engine::ui::Canvas>();
  canvas->overrideSorting = true;
  canvas->sortingOrder = 600;
  engine::Object::Destroy(copy, 5);
}

void EmaiButton::Reflect(engine::TypeBuilder& t) {
  t.Field("TitleText", &EmaiButton::TitleText)
      .Field("EmailMsgText", &EmaiButton::EmailMsgText)
      .Field("rewardPrefab", &EmaiButton::rewardPrefab)
      .Field("vfx", &EmaiButton::vfx)
      .Field("EmailBody", &EmaiButton::EmailBody)
      .Method("ActiveLetterBody", &EmaiButton::ActiveLetterBody)
      .Method("DeleteEmail", &EmaiButton::DeleteEmail);
}

void EmaiButton::Start() {
  // Falls back to the mail screen's letter view if none was assigned. Email has to be set before
  // this runs, or the title is not written.
  if (!EmailBody.get())
    if (auto* screen = engine::GameObject::FindObjectOfType<EmailScript>())
      EmailBody = screen->LetterBody;
  if (Email) social::SetPlayerText(TitleText, Email->title.value_or(""));
}

// Returns null when the view is missing or has too few children: with two children, index 2 gives
// null. Child 1 holds the rewards and child 2 the text, so the order of children in the view
// matters.
engine::GameObject* EmaiButton::ViewChild(int index) const {
  engine::GameObject* view = EmailBody.get();
  if (view == nullptr) return nullptr;
  const auto& children = view->childObjects();
  return index < static_cast<int>(children.size()) ? children[static_cast<std::size_t>(index)]
                                                   : nullptr;
}

void EmaiButton::ActiveLetterBody() {
  if (!Email) return;
  social::Show(EmailBody, true);
  if (engine::GameObject* text = ViewChild(2))
    if (auto* label = text->GetComponent<engine::ui::Text>())
      label->text = engine::ui::EscapeMarkup(Email->message.value_or(""));
  if (APIManager* api = APIManager::Find()) api->StartCoroutine(api->MarkEmailAsRead(Email->id));
  // Cleared before the early return, so a letter without rewards does not show those of the letter
  // opened before.
  ClearReward();
  engine::GameObject* container = ViewChild(1);
  if (!Email->emailRewards || container == nullptr) return;
  for (const auto& reward : *Email->emailRewards) {
    if (!reward) continue;
    switch (reward->type) {
      case DropType::ITEM:
      case DropType::GOLD:
      case DropType::CONSUMABLES:
      case DropType::CRYSTAL:
        break;
      default:
        // Continues the loop over rewards, so an unlisted type gets no entry.
        continue;
    }
    engine::GameObject* o = social::NewEntry(rewardPrefab, container);
    if (auto* item = o ? o->GetComponent<EmaiItem>() : nullptr) {
      item->SetUp(reward);
      // Shares the letter itself, so a reward erased by the item is also gone when this button
      // opens the letter again.
      item->Email = Email;
    }
  }
}

void EmaiButton::ClearReward() {
  if (engine::GameObject* container = ViewChild(1)) social::ClearChildren(container);
}

void EmaiButton::DeleteEmail() {
  if (!Email) return;
  if (APIManager* api = APIManager::Find())
    StartCoroutine(api->DeleteEmail([this] { DestroyEmail(); }, Email->id));
  social::Show(EmailBody, false);
}

void EmaiButton::DestroyEmail() {
  PlayEffect(vfx, gameObject());
  engine::Object::Destroy(gameObject());
}

}  // namespace velmora
