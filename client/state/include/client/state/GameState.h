#pragma once
// The client's process-wide values, grouped by the class the design names as their owner. Each
// owner derives from its group here (class MainController : public engine::Component,
// public state::MainController), so code that sees the owner reads MainController::character as
// the design spells it, while the layers below the owner (the network components) reach the same
// value as state::MainController::character without depending on the owner's screen code.
//
// Nothing else of the client is process-wide. Main thread only.
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "protocol/Records.h"

namespace engine::assets {
class AssetBundle;
}  // namespace engine::assets

namespace velmora {

namespace state {

// The global game state.
struct MainController {
  // The player's character: null until the real-time AUTH reply.
  static Ptr<VelmoraCharacter> character;
  // The battle the player takes part in, or null.
  static Ptr<velmora::Battle> battle;
  // The player's party, or null.
  static Ptr<velmora::Party> Party;
  // The hero's cell on the world map; null until the world screen has placed the hero.
  static Ptr<WorldPosition> PlayerPosition;
};

// The chat's lines, kept for the whole run.
struct Chat {
  // Pushed messages not drawn yet, oldest first.
  static std::deque<Ptr<ChatMessage>> ChatMessages;
  // Every message loaded or drawn, in arrival order.
  static std::vector<Ptr<ChatMessage>> prevChatMessages;
};

// The session values of the signed-in player.
struct FireAuth {
  // The session token from the token exchange; none until it succeeds and again after logout.
  static std::optional<std::string> VelmoraToken;
  // The cloud user id of the signed-in player (the account id).
  static std::optional<std::string> id;
  // Whether a cloud user known when the sign-in screen opens is signed in without input. Off
  // after a failed exchange, a refused session and a sign-out, until the player asks.
  static bool signInByItself;
  // A message for the next sign-in screen (why the last session ended); shown once.
  static std::string notice;
  static constexpr const char* kSessionRefused =
      "The game server ended your session. Please sign in again.";
  // Ends the session from any screen: no session token, back to the sign-in screen with
  // `message`, no automatic sign-in there.
  static void EndSession(const std::string& message);
};

struct LoadingScript {
  // Step name -> done. Shared by the whole process.
  static std::map<std::string, bool> loadingList;
};

struct Singleton {
  // The one live network holder, or null.
  static engine::Ref<engine::GameObject> InstanceResourceManager;
};

struct WebsoketManager {
  // The real-time address, copied from Configuration::serverWS when the component is created.
  static std::string serverURL;
  // Texts whose hand-over to the socket failed, sent again one per frame while the socket is open.
  // Kept for the whole process.
  static std::deque<std::string> OutgoingMessages;
};

struct InventoryController {
  // The player's items as the server last sent them; none until the first answer.
  static List<Ptr<Item>> inventory;
};

struct FogController {
  // The cells whose fog has been removed, in the order they were added or received.
  static List<Ptr<TileCell>> fogTiles;
};

struct AssetsStorage {
  using Bundle = std::shared_ptr<engine::assets::AssetBundle>;
  // Filled by the loading screen; open for the rest of the run.
  static Bundle items;
  static Bundle sound;
  static Bundle skills;
  // Never filled; no lookup depends on them.
  static Bundle skins;
  static Bundle avatars;
  static Bundle skillsEffects;
};

}  // namespace state

class GameState {
 public:
  // Every value above and the Configuration values back to what a fresh process has; the stored
  // preferences are left alone. Test fixtures call it before and after each test.
  static void Reset();
};

}  // namespace velmora
