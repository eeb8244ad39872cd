#include "client/core/MainController.h"

#include <exception>
#include <string>

#include "client/net/WebsoketManager.h"
#include "client/state/Configuration.h"
#include "client/state/Preferences.h"
#include "engine/core/SceneManager.h"
#include "engine/log/CrashLog.h"
#include "engine/log/Log.h"
#include "engine/storage/PlayerPrefs.h"
#include "services/Browser.h"

namespace velmora {

namespace {

void SetShown(const engine::Ref<engine::GameObject>& window, bool shown) {
  if (engine::GameObject* w = window.get()) w->SetActive(shown);
}

}  // namespace

void MainController::Reflect(engine::TypeBuilder& t) {
  t.Field("RenameWindow", &MainController::RenameWindow)
      .Field("LevelUpWindow", &MainController::LevelUpWindow)
      .Field("LevelUpText", &MainController::LevelUpText)
      .Field("RateButton", &MainController::RateButton)
      .Field("Map", &MainController::Map)
      .Field("ParentForAvatars", &MainController::ParentForAvatars)
      .Field("PartyMemberName", &MainController::PartyMemberName);
  t.Method("Discord", &MainController::Discord);
}

void MainController::SendHMessage(VelmoraMessage message) {
  WebsoketManager::SendHMessage(message);
}

void MainController::Discord() {
  if (Configuration::chatGroupLink.empty()) {
    engine::log::Error("No chat-group link is configured; set chatGroupLink to its web address.");
    return;
  }
  // Only http(s) addresses are opened, handed over without a shell in between.
  services::OpenURL(Configuration::chatGroupLink);
}

void MainController::Start() {
  StartCoroutine(StartRoutine());
}

engine::Routine MainController::StartRoutine() {
  while (!character) co_await engine::WaitForSeconds{2};
  try {
    ShowPrompts();
  } catch (const std::exception& e) {
    engine::CrashLog::SetCustomKey("MainController", e.what());
    engine::CrashLog::Log(e.what());
    engine::log::Error("MainController: {}", e.what());
    engine::CrashLog::RecordException(e);
  }
}

void MainController::ShowPrompts() {
  using engine::PlayerPrefs;
  const VelmoraCharacter& hero = *character;
  if (hero.skillsBranch != 0 && hero.accountId)
    PlayerPrefs::SetString(std::string(prefs::kBranchPrefix) + *hero.accountId,
                           std::to_string(hero.skillsBranch));
  const std::string firstSign = PlayerPrefs::GetString(prefs::kIsFirstSign);
  engine::log::Info("Is FirstSign: {}", firstSign);
  if (firstSign.empty()) {
    SetShown(RenameWindow, true);
    PlayerPrefs::SetInt(prefs::kLevelUp, hero.lvl);
  } else {
    PlayerPrefs::SetString(prefs::kIsFirstSign, "false");
  }
  if (hero.lvl != 1 && PlayerPrefs::GetInt(prefs::kLevelUp) < hero.lvl && !firstSign.empty()) {
    SetShown(LevelUpWindow, true);
    PlayerPrefs::SetInt(prefs::kLevelUp, hero.lvl);
    if (engine::ui::Text* text = LevelUpText.get()) text->text = std::to_string(hero.lvl);
  }
  if (PlayerPrefs::GetString(prefs::kRate).empty() && hero.lvl > 4) SetShown(RateButton, true);
}

void MainController::Update() {
  if (battle) {
    const std::string& scene = engine::SceneManager::GetActiveScene().name();
    // Each write is durable; skip the ones that would store the same text again.
    if (engine::PlayerPrefs::GetString(prefs::kPreviousScene) != scene)
      engine::PlayerPrefs::SetString(prefs::kPreviousScene, scene);
  }
}

}  // namespace velmora
