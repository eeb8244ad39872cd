/*
 * Holds the storage of the client's process-wide values and two ways to clear them: EndSession
 * ends only the sign-in, while Reset puts everything back. Reset lists the values by hand, so a
 * static added here needs a line there too, or it carries over from one test to the next.
 */
#include "client/state/GameState.h"

#include "client/state/Configuration.h"
#include "engine/core/SceneManager.h"

namespace velmora {

namespace state {

Ptr<VelmoraCharacter> MainController::character;
Ptr<Battle> MainController::battle;
Ptr<Party> MainController::Party;
std::deque<Ptr<ChatMessage>> Chat::ChatMessages;
std::vector<Ptr<ChatMessage>> Chat::prevChatMessages;
Ptr<WorldPosition> MainController::PlayerPosition;

std::optional<std::string> FireAuth::VelmoraToken;
std::optional<std::string> FireAuth::id;
bool FireAuth::signInByItself = true;
std::string FireAuth::notice;

// The token, flag and notice are set before the scene load is requested, so the sign-in screen
// finds them however soon it starts. The account id, character and party stay as they were.
void FireAuth::EndSession(const std::string& message) {
  VelmoraToken.reset();
  signInByItself = false;
  notice = message;
  engine::SceneManager::LoadScene("Auth");
}

std::map<std::string, bool> LoadingScript::loadingList;

engine::Ref<engine::GameObject> Singleton::InstanceResourceManager;

std::string WebsoketManager::serverURL;
std::deque<std::string> WebsoketManager::OutgoingMessages;

List<Ptr<Item>> InventoryController::inventory;
List<Ptr<TileCell>> FogController::fogTiles;

AssetsStorage::Bundle AssetsStorage::items;
AssetsStorage::Bundle AssetsStorage::sound;
AssetsStorage::Bundle AssetsStorage::skills;
AssetsStorage::Bundle AssetsStorage::skins;
AssetsStorage::Bundle AssetsStorage::avatars;
AssetsStorage::Bundle AssetsStorage::skillsEffects;

}  // namespace state

void GameState::Reset() {
  state::MainController::character = nullptr;
  state::MainController::battle = nullptr;
  state::MainController::Party = nullptr;
  state::MainController::PlayerPosition = nullptr;
  state::Chat::ChatMessages.clear();
  state::Chat::prevChatMessages.clear();
  state::FireAuth::VelmoraToken.reset();
  state::FireAuth::id.reset();
  state::FireAuth::signInByItself = true;
  state::FireAuth::notice.clear();
  state::LoadingScript::loadingList.clear();
  state::Singleton::InstanceResourceManager = nullptr;
  state::WebsoketManager::serverURL.clear();
  state::WebsoketManager::OutgoingMessages.clear();
  // No list at all, which differs from an empty one: the server has not answered yet.
  state::InventoryController::inventory = std::nullopt;
  state::FogController::fogTiles = std::nullopt;
  // Drops only this owner's share; a bundle still held elsewhere stays alive until its last holder
  // lets go.
  state::AssetsStorage::items = nullptr;
  state::AssetsStorage::sound = nullptr;
  state::AssetsStorage::skills = nullptr;
  state::AssetsStorage::skins = nullptr;
  state::AssetsStorage::avatars = nullptr;
  state::AssetsStorage::skillsEffects = nullptr;
  // Also discards addresses taken by Configuration::Load() until it is called again.
  Configuration::Reset();
}

}  // namespace velmora
