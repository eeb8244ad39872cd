/*
 * Registers the component types of the game's modules and gives the automation driver a JSON
 * picture of the game state. The picture is built anew at each call from the static records of
 * MainController and InventoryController, so nothing is cached between calls.
 */
#include "client/app/GameComponents.h"

#include <rapidjson/document.h>

#include <string>

#include "client/battle/BattleComponents.h"
#include "client/character/CharacterComponents.h"
#include "client/core/CoreComponents.h"
#include "client/core/MainController.h"
#include "client/core/SessionComponents.h"
#include "client/net/Json.h"
#include "client/net/NetComponents.h"
#include "client/presentation/PresentationComponents.h"
#include "client/inventory/InventoryController.h"
#include "client/inventory/QuickCell.h"
#include "client/rewards/RewardsComponents.h"
#include "client/social/SocialComponents.h"
#include "client/world/WorldComponents.h"
#include "engine/driver/CoreCommands.h"
#include "engine/ui/UiComponents.h"

namespace velmora {
namespace {

template <class R>
void AddRecord(rapidjson::Value& out, const char* key, const Ptr<R>& record,
               engine::driver::Allocator& alloc) {
  // A default value is JSON null, so a missing record still appears under its key.
  rapidjson::Value value;
  if (record) {
    rapidjson::Document doc(&alloc);
    doc.Parse(EncodeAs(*record));
    // The deep copy lets the value outlive the temporary document.
    value.CopyFrom(doc, alloc);
  }
  // StringRef keeps the pointer without copying the text, so the key must outlive the result; the
  // callers here pass literals.
  out.AddMember(rapidjson::StringRef(key), value, alloc);
}

engine::driver::Value GameStateJson(engine::driver::Allocator& alloc) {
  rapidjson::Value state(rapidjson::kObjectType);
  AddRecord(state, "character", MainController::character, alloc);
  AddRecord(state, "battle", MainController::battle, alloc);
  AddRecord(state, "Party", MainController::Party, alloc);
  AddRecord(state, "PlayerPosition", MainController::PlayerPosition, alloc);
  rapidjson::Value items;
  if (const auto& list = InventoryController::inventory) {
    rapidjson::Document doc(&alloc);
    doc.Parse(EncodeAs(list));
    items.CopyFrom(doc, alloc);
  }
  state.AddMember("inventory", items, alloc);
  return state;
}

}  // namespace

// Must run before the first scene loads, since scenes name these types; RunGame calls it before it
// creates the engine.
void RegisterGameComponents() {
  engine::ui::RegisterUiComponents();
  RegisterCoreComponents();
  RegisterSessionComponents();
  RegisterNetComponents();
  RegisterPresentationComponents();
  RegisterBattleComponents();
  RegisterWorldComponents();
  RegisterInventoryComponents();
  RegisterQuickSlotComponents();
  RegisterCharacterComponents();
  RegisterRewardsComponents();
  RegisterSocialComponents();
  engine::driver::SetStateProvider(&GameStateJson);
}

}  // namespace velmora
