#include "client/core/ScenesManager.h"

#include <cmath>

#include "client/core/FireAuth.h"
#include "client/core/MainController.h"
#include "client/core/Preferences.h"
#include "engine/core/SceneManager.h"
#include "engine/gfx/Sprite.h"
#include "engine/log/Log.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/ui/Image.h"

namespace velmora {

ScenesManager::UpdateAvatarOperation ScenesManager::updateAvatarOperation;
ScenesManager::ArenaCancellationOperation ScenesManager::arenaCancellationOperation;
std::function<void()> ScenesManager::cloudSignOut;

namespace {

using engine::PlayerPrefs;

std::string CurrentScene() {
  return engine::SceneManager::GetActiveScene().name();
}

bool LastLocationIsFirstCastle() {
  return std::trunc(PlayerPrefs::GetFloat(prefs::kLastLocationId)) == 1.0f;
}

// An object of the current screen by name, shown or hidden (message windows wait hidden).
engine::GameObject* FindOnScreen(std::string_view name) {
  struct Search {
    std::string_view name;
    engine::GameObject* Visit(engine::GameObject* o) const {
      if (o->name() == name) return o;
      for (engine::GameObject* child : o->childObjects())
        if (engine::GameObject* found = Visit(child)) return found;
      return nullptr;
    }
  } search{name};
  for (engine::GameObject* root : engine::SceneManager::GetActiveScene().GetRootGameObjects())
    if (engine::GameObject* found = search.Visit(root)) return found;
  return nullptr;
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

void ScenesManager::Start() {
  signOut_ = cloudSignOut;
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
    } else if (!updateAvatarOperation) {
      engine::log::Error("No request component offers UpdateAvatar; the avatar is not sent.");
    } else {
      OperationRunner().StartCoroutine(
          updateAvatarOperation(MainController::character->avatarId, &ApplyAvatarAnswer));
    }
  } else if (current == "Arena") {
    if (arenaCancellationOperation)
      OperationRunner().StartCoroutine(arenaCancellationOperation());
    else
      engine::log::Error("No request component offers ArenaCancellation; it is not sent.");
  }
  const std::string previous = PlayerPrefs::GetString(prefs::kPreviousScene);
  engine::SceneManager::LoadScene(previous == current ? PlayerPrefs::GetString(current) : previous);
}

engine::Component& ScenesManager::OperationRunner() {
  // The screen is left at the end of this frame, which would end a request started here before
  // its answer; the request component on the network holder lives on.
  if (engine::GameObject* holder = engine::GameObject::FindWithTag("ResourceManger"))
    if (engine::Component* requests = holder->GetComponent("APIManager")) return *requests;
  return *this;
}

void ScenesManager::LoadVendor(int vendorId) {
  LoadVendorScreen(vendorId);
}

void ScenesManager::LoadVendorFromCastle() {
  LoadVendorScreen(LastLocationIsFirstCastle() ? 1 : 3);
}

void ScenesManager::LoadArenaVendor() {
  if (PlayerPrefs::GetString(prefs::kPreviousScene) == "World") {
    if (engine::GameObject* window = FindOnScreen("SystemMessage"))
      window->SendMessage("ShowMessage", std::string("Shop available in the castle only"));
    else
      engine::log::Error("The arena screen has no SystemMessage window for its notice.");
    return;
  }
  LoadVendorScreen(LastLocationIsFirstCastle() ? 2 : 4);
}

void ScenesManager::logout() {
  // The sign-in screen stays until the player signs in again, in this run and the next.
  FireAuth::signInByItself = false;
  if (const auto& signOut = signOut_ ? signOut_ : cloudSignOut) {
    signOut();
    engine::log::Info("Signed out of the cloud service.");
  } else {
    engine::log::Error("No cloud sign-in module is loaded; the cloud session stays remembered.");
  }
  if (engine::GameObject* holder = engine::GameObject::FindWithTag("ResourceManger")) {
    holder->SendMessage("CloseSocket");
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
