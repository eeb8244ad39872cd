/*
 * Shows the hero's prompts and keeps the party's portraits on the world map. StartRoutine waits
 * for the character and then lets ShowPrompts decide on the rename, level-up and rate windows
 * once. Update runs every frame: it notes the scene during a battle and matches the markers to the
 * party data. character, Party, battle and PlayerPosition are read here but filled in elsewhere,
 * so each use checks that they are present. The player's own party entry gets no marker and goes
 * to ReportPosition instead.
 */
#include "client/core/MainController.h"

#include <exception>
#include <string>

#include "client/net/APIManager.h"
#include "client/net/WebsoketManager.h"
#include "client/state/Configuration.h"
#include "client/state/Preferences.h"
#include "engine/assets/Resources.h"
#include "engine/core/Instantiate.h"
#include "engine/core/RectTransform.h"
#include "engine/core/SceneManager.h"
#include "engine/log/CrashLog.h"
#include "engine/log/Log.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "engine/world/Camera.h"
#include "engine/world/Grid.h"
#include "services/Browser.h"

namespace velmora {

namespace {

void SetShown(const engine::Ref<engine::GameObject>& window, bool shown) {
  if (engine::GameObject* w = window.get()) w->SetActive(shown);
}

// A party member's portrait under the parent: the built-in picture "Avatars/" + id, as the asset
// lookup's GetAvatar makes it (that lookup lives in a layer above this one).
engine::GameObject* NewAvatar(int avatarId, engine::GameObject* parent) {
  auto sprite = engine::assets::Resources::LoadSprite("Avatars/" + std::to_string(avatarId));
  // Returns before an object is created, so a missing picture leaves no empty marker behind.
  if (!sprite) return nullptr;
  engine::GameObject& avatar = engine::GameObject::Create(std::to_string(avatarId) + "(Clone)",
                                                          parent ? &parent->transform() : nullptr);
  auto& rect = avatar.AddComponent<engine::RectTransform>();
  // Both anchors sit at the parent's centre, because PlaceMarker computes its offset from that
  // centre.
  rect.SetAnchorMin({0.5f, 0.5f});
  rect.SetAnchorMax({0.5f, 0.5f});
  rect.SetSizeDelta({96, 96});
  avatar.AddComponent<engine::ui::Image>().sprite = sprite;
  return &avatar;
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
  // An exception from the prompts is logged and recorded here, so it does not escape from the
  // coroutine.
  try {
    ShowPrompts();
  } catch (const std::exception& e) {
    engine::CrashLog::SetCustomKey("MainController", e.what());
    engine::CrashLog::Log(e.what());
    engine::log::Error("MainController: {}", e.what());
    engine::CrashLog::RecordException(e);
  }
}

// Compares the hero with the stored preferences. The branch is saved under a key that includes the
// account id, so accounts on one device do not overwrite each other's.
void MainController::ShowPrompts() {
  using engine::PlayerPrefs;
  const VelmoraCharacter& hero = *character;
  if (hero.skillsBranch != 0 && hero.accountId)
    PlayerPrefs::SetString(std::string(prefs::kBranchPrefix) + *hero.accountId,
                           std::to_string(hero.skillsBranch));
  // Read once, before the else branch below overwrites the key; the level-up check further down
  // needs the old value.
  const std::string firstSign = PlayerPrefs::GetString(prefs::kIsFirstSign);
  engine::log::Info("Is FirstSign: {}", firstSign);
  // The key is not written in this branch, so the rename window opens again on later starts until
  // other code fills it. Storing the level gives later level-ups their starting point.
  if (firstSign.empty()) {
    SetShown(RenameWindow, true);
    PlayerPrefs::SetInt(prefs::kLevelUp, hero.lvl);
  } else {
    PlayerPrefs::SetString(prefs::kIsFirstSign, "false");
  }
  // With a stored level of 3 and a hero at 5, 3 < 5 opens the window, shows "5" and stores 5; the
  // next start finds 5 < 5 false and stays quiet. A hero at level 1 never triggers it.
  if (hero.lvl != 1 && PlayerPrefs::GetInt(prefs::kLevelUp) < hero.lvl && !firstSign.empty()) {
    SetShown(LevelUpWindow, true);
    PlayerPrefs::SetInt(prefs::kLevelUp, hero.lvl);
    if (engine::ui::Text* text = LevelUpText.get()) text->text = std::to_string(hero.lvl);
  }
  // Offered from level 5 on, as long as no rating is stored.
  if (PlayerPrefs::GetString(prefs::kRate).empty() && hero.lvl > 4) SetShown(RateButton, true);
}

void MainController::Update() {
  // ScenesManager reads this preference to choose where Back leads.
  if (battle) {
    const std::string& scene = engine::SceneManager::GetActiveScene().name();
    // Each write is durable; skip the ones that would store the same text again.
    if (engine::PlayerPrefs::GetString(prefs::kPreviousScene) != scene)
      engine::PlayerPrefs::SetString(prefs::kPreviousScene, scene);
  }
  UpdatePartyMarkers();
}

void MainController::ClearMarkers() {
  for (auto& [id, marker] : PartyMembers)
    if (engine::GameObject* m = marker.get()) engine::Object::Destroy(m);
  PartyMembers.clear();
}

// Works in two passes: the first creates and moves markers for accepted members, the second
// removes those whose account is no longer in the party. Without party data, all markers go.
void MainController::UpdatePartyMarkers() {
  // Only the world screen gives its controller a map.
  if (!Map) return;
  if (!Party || !Party->partyMembers) {
    ClearMarkers();
    return;
  }
  const std::string own = character && character->accountId ? *character->accountId : "";
  for (const auto& [accountId, member] : *Party->partyMembers) {
    if (!member || !member->accepted) continue;
    if (accountId == own) {
      ReportPosition(*member);
      continue;
    }
    auto found = PartyMembers.find(accountId);
    if (found == PartyMembers.end() && PlayerPosition) {
      engine::GameObject* parent = ParentForAvatars.get();
      engine::GameObject* marker = NewAvatar(member->avatarId, parent);
      // No entry is stored in this case, so the picture is tried again on the next frame.
      if (!marker) continue;
      marker->SetName("Party " + member->name.value_or(accountId));
      marker->transform().SetLocalScale({0.5f, 0.5f, 1});
      if (engine::GameObject* label = PartyMemberName.get()) {
        engine::GameObject& name = engine::Instantiate(*label, &marker->transform());
        name.SetActive(true);
        // Puts the name 48 units below the marker's origin, half of the 96-unit size set in
        // NewAvatar; the two numbers belong together.
        name.transform().SetLocalPosition({0, -0.5f * 96, 0});
        if (auto* text = name.GetComponent<engine::ui::Text>())
          text->text = member->name.value_or("");
      }
      found = PartyMembers.emplace(accountId, engine::Ref<engine::GameObject>(marker)).first;
    }
    // While a position is missing, an existing marker stays where it last stood.
    if (found == PartyMembers.end() || !PlayerPosition || !member->position) continue;
    if (engine::GameObject* marker = found->second.get()) PlaceMarker(*marker, *member->position);
  }
  for (auto it = PartyMembers.begin(); it != PartyMembers.end();) {
    if (Party->partyMembers->Contains(it->first)) {
      ++it;
      continue;
    }
    if (engine::GameObject* m = it->second.get()) engine::Object::Destroy(m);
    // erase returns the next valid iterator; incrementing the erased one would be undefined.
    it = PartyMembers.erase(it);
  }
}

// Converts a map cell to a world point, then to a screen point, then to an offset inside the
// parent. If the tilemap, the camera or one of the rectangles is missing, the marker is not moved.
void MainController::PlaceMarker(engine::GameObject& marker, const WorldPosition& cell) {
  engine::GameObject* mapObject = Map.get();
  auto* tiles = mapObject ? mapObject->GetComponent<engine::world::Tilemap>() : nullptr;
  engine::world::Camera* camera = engine::world::Camera::main();
  auto* parent = dynamic_cast<engine::RectTransform*>(marker.transform().parent());
  auto* rect = dynamic_cast<engine::RectTransform*>(&marker.transform());
  if (!tiles || !camera || !parent || !rect) return;
  // The marker is a screen widget: it stands where the cell's centre is seen.
  const engine::Vector3 world = tiles->GetCellCenterWorld({cell.x, cell.y, 0});
  const engine::Vector3 screen = camera->WorldToScreenPoint(world);
  // Rebuilt before measuring, so that the parent's rectangle reflects the current layout.
  engine::ui::UiSystem::Get().Rebuild();
  const engine::Rect area = engine::ui::UiSystem::ScreenRect(*parent);
  auto* canvas = marker.GetComponentInParent<engine::ui::Canvas>();
  const float scale = canvas ? canvas->scaleFactor() : 1.f;
  // Example: a screen x of 700 in an area starting at 100 and 800 wide lies 200 pixels right of
  // the centre at 500; with a scale of 2 the offset is 100.
  rect->SetAnchoredPosition({(screen.x - (area.x + area.width / 2)) / scale,
                             (screen.y - (area.y + area.height / 2)) / scale});
}

// Sends the player's cell only while the party data lacks it or shows another one. If the data is
// still out of date after the pause, the position is sent again.
void MainController::ReportPosition(const PartyParticipant& own) {
  if (!PlayerPosition) return;
  const bool stale =
      !own.position || own.position->x != PlayerPosition->x || own.position->y != PlayerPosition->y;
  if (!stale || !Timer.isDone()) return;
  APIManager* api = APIManager::Find();
  if (!api) {
    engine::log::Error("No server operations component is open; the party does not see you.");
    return;
  }
  StartCoroutine(api->UpdatePosition(*PlayerPosition));
  // Timer only waits; while it runs, no new report starts. The lambda captures nothing, since
  // captures would die with the temporary closure while the coroutine is still suspended.
  Timer = StartCoroutine([]() -> engine::Routine {
    co_await engine::WaitForSeconds{kPositionReportPause};
  }());
}

}  // namespace velmora
