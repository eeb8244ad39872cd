#pragma once
// MainController: the process-wide game state (its statics) and the per-screen controller that
// shows the rename, level-up and rating prompts once the player's character has arrived.
//
// The statics are written by the real-time session and a few screens, and read by every screen
// each frame; screens keep no copies. Main thread only.
#include <functional>
#include <map>
#include <string>

#include "client/net/Records.h"
#include "engine/core/Component.h"
#include "engine/ui/Text.h"

namespace velmora {

class MainController : public engine::Component {
 public:
  // The player's character: null until the real-time AUTH reply.
  static Ptr<VelmoraCharacter> character;
  // The battle the player takes part in, or null.
  static Ptr<velmora::Battle> battle;
  // The player's party, or null.
  static Ptr<velmora::Party> Party;
  // The hero's cell on the world map; null until the world screen has placed the hero.
  static Ptr<WorldPosition> PlayerPosition;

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
  // The server operation that reports the hero's cell to the party (set by the network module).
  static inline std::function<engine::Routine(const WorldPosition&)> updatePositionOperation;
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
