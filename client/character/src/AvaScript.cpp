/*
 * Fills the hero panel: portrait, name, level and the health, mana and experience bars. Update
 * copies the shared hero record into the widgets every frame and does nothing while there is no
 * hero. The portrait is built once into its holder, by Start or by the first Update that finds the
 * holder empty. Pressing the panel opens the character screen, except in battle.
 */
#include "client/character/AvaScript.h"

#include <exception>
#include <stdexcept>

#include "base/CrashLog.h"
#include "base/Log.h"
#include "client/core/MainController.h"
#include "client/core/ScenesManager.h"
#include "client/presentation/AssetsStorage.h"
#include "client/state/Preferences.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneManager.h"
#include "engine/storage/PlayerPrefs.h"

namespace velmora {
namespace {

// Called every frame, so the label is written when its text differs and left alone otherwise.
void SetText(const engine::Ref<engine::ui::Text>& label, const std::string& text) {
  if (engine::ui::Text* t = label.get(); t && t->text != text) t->text = text;
}

void SetBar(const engine::Ref<engine::ui::Slider>& bar, int value, int max) {
  engine::ui::Slider* s = bar.get();
  if (!s) return;
  // A maximum of 0 or less becomes 1, so the bar keeps a usable range. The range is set before the
  // value that is measured against it.
  s->maxValue = static_cast<float>(max > 0 ? max : 1);
  s->SetValueWithoutNotify(static_cast<float>(value));
}

std::string Count(int value, int max) {
  return std::to_string(value) + " / " + std::to_string(max);
}

}  // namespace

void AvaScript::Reflect(engine::TypeBuilder& t) {
  t.Field("namech", &AvaScript::namech)
      .Field("avatar", &AvaScript::avatar)
      .Field("HP", &AvaScript::HP)
      .Field("MP", &AvaScript::MP)
      .Field("EXP", &AvaScript::EXP)
      .Field("HPCount", &AvaScript::HPCount)
      .Field("MPCount", &AvaScript::MPCount)
      .Field("EXPCount", &AvaScript::EXPCount)
      .Field("lvl", &AvaScript::lvl);
  t.Method("LoadCharacterScene", &AvaScript::LoadCharacterScene);
}

void AvaScript::Start() {
  MakePortrait();
}

void AvaScript::MakePortrait() {
  const auto& hero = MainController::character;
  engine::GameObject* holder = avatar.get();
  if (!hero || !holder || holder->transform().childCount() > 0) return;
  if (hero->avatarId == failedAvatar_) return;  // reported already; a new look tries again
  try {
    engine::GameObject* portrait =
        AssetsStorage::GetAvatar(std::to_string(hero->avatarId), &holder->transform());
    // A missing portrait is thrown so that it takes the same reporting path as an exception from
    // GetAvatar.
    if (!portrait)
      throw std::runtime_error("there is no portrait \"Avatars/" + std::to_string(hero->avatarId) +
                               "\"");
    // The portrait fills its holder, so it keeps the scale the holder's size gives it.
    portrait->transform().SetLocalPosition({0, 0, 0});
    failedAvatar_ = -1;
  } catch (const std::exception& e) {
    // Update calls this method again each frame while the holder is empty; remembering the id
    // keeps one missing picture from being logged and recorded every frame.
    failedAvatar_ = hero->avatarId;
    base::CrashLog::SetCustomKey("AvaScript", std::string("AvaScript.MakePortrait: ") + e.what());
    base::log::Error("The hero panel shows no portrait: {}", e.what());
    base::CrashLog::RecordException(e);
  }
}

void AvaScript::Update() {
  const auto& hero = MainController::character;
  if (!hero) return;
  if (engine::GameObject* holder = avatar.get(); holder && holder->transform().childCount() == 0)
    MakePortrait();
  // Without a level record the bar's range falls back to 1, while the text beside it reads for
  // example "40 / 0".
  const int next = hero->level ? hero->level->nexlevelexp : 0;
  SetBar(HP, hero->HP, hero->maxHP);
  SetBar(MP, hero->MP, hero->maxMP);
  SetBar(EXP, hero->Exp, next);
  SetText(lvl, std::to_string(hero->lvl));
  SetText(HPCount, Count(hero->HP, hero->maxHP));
  SetText(MPCount, Count(hero->MP, hero->maxMP));
  SetText(EXPCount, Count(hero->Exp, next));
  SetText(namech, hero->name.value_or(""));
}

void AvaScript::LoadCharacterScene() {
  const std::string current = engine::SceneManager::GetActiveScene().name();
  // In battle the press stores the scene name as the previous scene and loads nothing.
  if (current == "Battle") {
    engine::PlayerPrefs::SetString(prefs::kPreviousScene, current);
    return;
  }
  // The screens' own way of opening another: it also keeps this screen's return address.
  if (auto* screens = engine::GameObject::FindObjectOfType<ScenesManager>()) {
    screens->loadScene("Character");
    return;
  }
  // With no ScenesManager in the scene, the return address has to be stored here before the load.
  engine::PlayerPrefs::SetString(prefs::kPreviousScene, current);
  engine::SceneManager::LoadScene("Character");
}

}  // namespace velmora
