#include "client/core/ScenesManager.h"

#include <cmath>

#include "client/core/FireAuth.h"
#include "client/core/MainController.h"
#include "client/core/SystemMessage.h"
#include "client/net/APIManager.h"
#include "client/net/WebsoketManager.h"
#include "client/state/Preferences.h"
#include "engine/core/SceneManager.h"
#include "engine/gfx/Sprite.h"
#include "engine/log/Log.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/ui/Image.h"
#include "services/CloudAuth.h"

namespace velmora {

namespace {

using engine::PlayerPrefs;

std::string CurrentScene() {
  return engine::SceneManager::GetActiveScene().name();
}

bool LastLocationIsFirstCastle() {
  return std::trunc(PlayerPrefs::GetFloat(prefs::kLastLocationId)) == 1.0f;
}

// "PreviousScene" := the current screen, keeping the current screen's own return address as
// loadScene does: without it, Back on the screen the vendor returns to would find
// "PreviousScene" naming that screen and nothing stored under its name, a dead end.
void RememberReturn(const std::string& current) {
  const std::string previous = PlayerPrefs::GetString(prefs::kPreviousScene);
  if (current != previous) PlayerPrefs::SetString(current, previous);
  PlayerPrefs::SetString(prefs::kPreviousScene, current);
}

void LoadVendorScreen(int vendorId) {
  RememberReturn(CurrentScene());
  PlayerPrefs::SetInt(prefs::kVendorId, vendorId);
  engine::SceneManager::LoadScene("Vendor");
}

}  // namespace

void ScenesManager::Reflect(engine::TypeBuilder& t) {
  t.Method("loadScene", &ScenesManager::loadScene)
      .Method("Back", &ScenesManager::Back)
      .Method("LoadVendor", &ScenesManager::LoadVendor)
      .Method("LoadVendorFromCastle", &ScenesManager::LoadVendorFromCastle)
      .Method("LoadArenaVendor", &ScenesManager::LoadArenaVendor)
      .Method("logout", &ScenesManager::logout)
      .Method("RegistartionToBattle", &ScenesManager::RegistartionToBattle)
      .Method("CancelationRegistrationBattle", &ScenesManager::CancelationRegistrationBattle)
      .Method("arena", &ScenesManager::arena)
      .Method("UpdateAvatar", &ScenesManager::UpdateAvatar);
}

void ScenesManager::loadScene(const std::string& scenename) {
  const std::string current = CurrentScene();
  if (scenename == "Arena" && current != "Battle")
    PlayerPrefs::SetString(prefs::kArenaQuit, current);
  if (scenename == prefs::kArenaQuit) {
    const std::string previous = PlayerPrefs::GetString(prefs::kPreviousScene);
    const std::string exit = previous == "World" || previous == "Castle"
                                 ? previous
                                 : PlayerPrefs::GetString(prefs::kArenaQuit);
    // The arena is left for good: Back on the exit goes on from the exit's own return address
    // ("PreviousScene" naming the exit), never back into the arena.
    PlayerPrefs::SetString(prefs::kPreviousScene, exit);
    engine::SceneManager::LoadScene(exit);
    return;
  }
  RememberReturn(current);
  engine::SceneManager::LoadScene(scenename);
  if (current == "Battle") {
    MainController::battle = nullptr;
    MainController::Party = nullptr;
  }
}

void ScenesManager::Back() {
  const std::string current = CurrentScene();
  if (current == "Inventory") {
    if (!MainController::character) {
      engine::log::Error(
          "Back from the inventory before the character arrived; the avatar is "
          "not sent.");
    } else if (APIManager* api = APIManager::Find()) {
      // The screen is left at the end of this frame, which would end a request started on it
      // before its answer; the request component on the network holder lives on.
      api->StartCoroutine(
          api->UpdateAvatar(&ApplyAvatarAnswer, MainController::character->avatarId));
    } else {
      engine::log::Error("No server operations component is open; the avatar is not sent.");
    }
  } else if (current == "Arena") {
    if (APIManager* api = APIManager::Find())
      api->StartCoroutine(api->ArenaCancellation());
    else
      engine::log::Error("No server operations component is open; the arena registration stays.");
  }
  const std::string previous = PlayerPrefs::GetString(prefs::kPreviousScene);
  std::string target = previous == current ? PlayerPrefs::GetString(current) : previous;
  // A screen entered without a return address of its own (a battle started on it sends the
  // player back there) would otherwise keep the player on it for good: every screen leads back to
  // the world.
  if (target.empty() || target == current) target = "World";
  engine::SceneManager::LoadScene(target);
}

void ScenesManager::LoadVendor(int vendorId) {
  LoadVendorScreen(vendorId);
}

void ScenesManager::LoadVendorFromCastle() {
  LoadVendorScreen(LastLocationIsFirstCastle() ? 1 : 3);
}

void ScenesManager::LoadArenaVendor() {
  if (PlayerPrefs::GetString(prefs::kPreviousScene) == "World") {
    // The message window waits hidden on the screen.
    engine::GameObject* window = engine::GameObject::Find("SystemMessage", true);
    if (auto* message = window ? window->GetComponent<SystemMessage>() : nullptr)
      message->ShowMessage("Shop available in the castle only");
    else
      engine::log::Error("The arena screen has no SystemMessage window for its notice.");
    return;
  }
  LoadVendorScreen(LastLocationIsFirstCastle() ? 2 : 4);
}

void ScenesManager::logout() {
  // The sign-in screen stays until the player signs in again, in this run and the next.
  FireAuth::signInByItself = false;
  services::CloudAuth::SignOut();
  engine::log::Info("Signed out of the cloud service.");
  if (engine::GameObject* holder = engine::GameObject::FindWithTag("ResourceManger")) {
    if (auto* ws = holder->GetComponent<WebsoketManager>()) ws->CloseSocket();
    engine::Object::Destroy(holder);
  }
  FireAuth::VelmoraToken.reset();
  engine::SceneManager::LoadScene("Auth");
}

void ScenesManager::RegistartionToBattle(const std::string& arenaType) {
  VelmoraMessage message;
  message.command = Command::BATTLE_REGISTRATION;
  if (arenaType == "1x1")
    message.code = Code::ONE_TO_ONE;
  else if (arenaType == "2x2")
    message.code = Code::TWO_TO_TWO;
  else if (arenaType == "Bot")
    message.code = Code::ONE_TO_ONE_BOT;
  else
    return;
  message.character = MainController::character;
  MainController::SendHMessage(std::move(message));
}

void ScenesManager::CancelationRegistrationBattle() {
  VelmoraMessage message;
  message.command = Command::BATTLE_CANCELLATION;
  message.code = Code::SUCCESS;
  MainController::SendHMessage(std::move(message));
}

void ScenesManager::arena(engine::GameObject& window) {
  window.SetActive(!window.activeSelf());
}

void ScenesManager::UpdateAvatar(bool success) {
  ApplyAvatarAnswer(success);
}

void ScenesManager::ApplyAvatarAnswer(bool success) {
  if (!success || !MainController::character) return;
  MainController::character->avatarId = 1;
  if (engine::GameObject* avatar = engine::GameObject::Find("Avatar"))
    if (auto* image = avatar->GetComponent<engine::ui::Image>()) {
      if (auto sprite = engine::gfx::Sprite::Load("Avatars/1"))
        image->sprite = std::move(sprite);
      else
        engine::log::Error("The picture Avatars/1 is missing from the built-in resources.");
    }
}

}  // namespace velmora
