/*
 * Shows a message on its own game object and hides it again. Whether it closes by timer or tap, or
 * stays open, hangs on the cancel button's state, read afresh at each check.
 */
#include "client/core/SystemMessage.h"

#include "engine/core/GameObject.h"

namespace velmora {

void SystemMessage::ShowMessage(const std::string& msg) {
  gameObject().SetActive(true);
  if (auto* text = Msg.get()) text->text = msg;
}

void SystemMessage::HideOnClick() {
  if (ClosesByItself()) gameObject().SetActive(false);
}

void SystemMessage::OnEnable() {
  if (ClosesByItself()) StartCoroutine(CloseLater());
}

// True when the cancel button is unset or switched off. With the button showing, OnEnable starts
// no timer and HideOnClick does nothing.
bool SystemMessage::ClosesByItself() const {
  const engine::GameObject* cancel = CancelButton.get();
  return cancel == nullptr || !cancel->activeSelf();
}

engine::Routine SystemMessage::CloseLater() {
  co_await engine::WaitForSeconds{TimeToClose};
  gameObject().SetActive(false);
}

void SystemMessage::Reflect(engine::TypeBuilder& t) {
  t.Field("Msg", &SystemMessage::Msg)
      .Field("CancelButton", &SystemMessage::CancelButton)
      .Field("TimeToClose", &SystemMessage::TimeToClose);
  t.Method("ShowMessage", &SystemMessage::ShowMessage);
  t.Method("HideOnClick", &SystemMessage::HideOnClick);
}

}  // namespace velmora
