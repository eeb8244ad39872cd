/*
 * Keeps two labels showing the hero's gold and crystals, read from the shared hero state at start
 * and on each update. While no hero is loaded the labels keep their text.
 */
#include "client/inventory/MoneyScript.h"

#include <string>

#include "client/state/GameState.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"

namespace velmora {

namespace {

void Write(engine::Component& self, engine::Ref<engine::ui::Text>& label, int value) {
  if (!label) label = self.GetComponent<engine::ui::Text>();
  if (!label) return;
  std::string s = std::to_string(value);
  // Runs on each update, so the label is touched only when the number has changed.
  if (label->text != s) label->text = std::move(s);
}

}  // namespace

void MoneyScript::Start() {
  Show();
}
void MoneyScript::Update() {
  Show();
}
void MoneyScript::Show() {
  if (const auto& hero = state::MainController::character) Write(*this, text, hero->goldCount);
}
void MoneyScript::Reflect(engine::TypeBuilder& t) {
  t.Field("text", &MoneyScript::text);
}

CrystalsScript* CrystalsScript::instance = nullptr;

void CrystalsScript::Start() {
  // The first one started holds the pointer, and only that one clears it in OnDestroy.
  if (!instance) instance = this;
  Show();
}
void CrystalsScript::Update() {
  Show();
}
void CrystalsScript::OnDestroy() {
  if (instance == this) instance = nullptr;
}
void CrystalsScript::Show() {
  if (const auto& hero = state::MainController::character) Write(*this, text, hero->crystals);
}
void CrystalsScript::Reflect(engine::TypeBuilder& t) {
  t.Field("text", &CrystalsScript::text);
}

}  // namespace velmora
