#pragma once
// MainController: the process-wide game state (its statics) and the per-screen controller that
// shows the rename, level-up and rating prompts once the player's character has arrived.
//
// The statics are written by the real-time session and a few screens, and read by every screen
// each frame; screens keep no copies. Main thread only.
#include <map>
#include <string>

#include "client/state/GameState.h"
#include "engine/core/Component.h"
#include "engine/ui/Text.h"

namespace velmora {

// The statics character, battle, Party and PlayerPosition are those of state::MainController.
class MainController : public engine::Component, public state::MainController {
 public:
  engine::Ref<engine::GameObject> RenameWindow;
  engine::Ref<engine::GameObject> LevelUpWindow;
  engine::Ref<engine::ui::Text> LevelUpText;
  engine::Ref<engine::GameObject> RateButton;
  // Party markers on the world map.
  engine::Ref<engine::GameObject> Map;
  engine::Ref<engine::GameObject> ParentForAvatars;
  engine::Ref<engine::GameObject> PartyMemberName;
  std::map<std::string, engine::Ref<engine::GameObject>> PartyMembers;
  engine::Coroutine Timer;

  // Hands the message to the real-time component of the network holder, which stamps and sends
  // it. Logged and dropped when no holder is open.
  static void SendHMessage(VelmoraMessage message);
  // Seconds between two position reports.
  static constexpr float kPositionReportPause = 2.f;
  // Opens the players' chat-group invitation (configuration value "chatGroupLink") in the browser.
  void Discord();

  void Start() override;
  void Update() override;
  static void Reflect(engine::TypeBuilder& t);

 private:
  engine::Routine StartRoutine();
  void ShowPrompts();
  // The party markers on the world map and the throttled report of the hero's own cell.
  void UpdatePartyMarkers();
  void ReportPosition(const PartyParticipant& own);
  void PlaceMarker(engine::GameObject& marker, const WorldPosition& cell);
  void ClearMarkers();
};

}  // namespace velmora
