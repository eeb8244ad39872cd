#include "client/presentation/Tutorial.h"

#include "client/presentation/TutorialPanel.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/storage/Settings.h"

namespace velmora {

void Tutorial::Awake() {
  engine::SceneManager::sceneLoaded().Connect(
      *this, [this](const engine::Scene& loaded) { OnSceneLoaded(loaded.name()); });
}

void Tutorial::Start() {
  // Made after the screen it starts on was loaded: that screen counts as loaded now.
  const std::string& now = engine::SceneManager::GetActiveScene().name();
  if (now != scene) OnSceneLoaded(now);
}

void Tutorial::OnSceneLoaded(const std::string& screen) {
  engine::GameObject* panel = TutorialPanel.get();
  // The tips of the screen being left go with it (its seen mark is written as it hides).
  if (panel != nullptr && panel->activeSelf()) panel->SetActive(false);
  scene = screen;
  if (CanOpen(scene) && panel != nullptr) ShowPanel();
}

bool Tutorial::CanOpen(std::string_view name) {
  if (engine::Settings::GetOr("tutorial", "on") == "off") return false;
  if (engine::PlayerPrefs::GetInt("Tutorial_" + std::string(name), 0) == 1) return false;
  return velmora::TutorialPanel::PagesOf(name) != nullptr;
}

void Tutorial::ShowPanel() {
  engine::GameObject* panel = TutorialPanel.get();
  if (panel == nullptr) return;
  panel->SetActive(true);
  if (auto* pages = panel->GetComponent<velmora::TutorialPanel>()) pages->SetUp(scene);
}

void Tutorial::Reflect(engine::TypeBuilder& t) {
  t.Field("TutorialPanel", &Tutorial::TutorialPanel).Field("scene", &Tutorial::scene);
  t.Method("ShowPanel", &Tutorial::ShowPanel);
}

}  // namespace velmora
