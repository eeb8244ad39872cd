/*
 * Lists the monsters of a location with their drops. Being enabled takes the location id from the
 * enclosing GlobalLocationInfo and asks the server for the drops. The answer reaches ShowDrops,
 * which replaces the old panels with one DropNpcPanel per monster that has drops.
 */
#include "client/world/DropScriptLocation.h"

#include <string>
#include <vector>

#include "client/world/DropNpcPanel.h"
#include "client/world/GlobalLocationInfo.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Registry.h"

namespace velmora {

void DropScriptLocation::OnEnable() {
  // Without such a parent the previous locationId stays in use.
  if (auto* info = GetComponentInParent<GlobalLocationInfo>(true)) locationId = info->_locationId;
  auto* api = APIManager::Find();
  if (!api) return;
  StartCoroutine(api->GetLocatonDrop([this](DropsByMonster d) { ShowDrops(d); }, locationId));
}

void DropScriptLocation::ShowDrops(const DropsByMonster& drops) {
  engine::GameObject& content = LocationNpcContent ? *LocationNpcContent : gameObject();
  // Panels are collected first and destroyed afterwards, so the child list is not changed while it
  // is walked. Children without a DropNpcPanel are kept.
  std::vector<DropNpcPanel*> old;
  for (auto* child : content.transform().children())
    if (auto* p = child ? child->GetComponent<DropNpcPanel>() : nullptr) old.push_back(p);
  for (auto* p : old) engine::Object::Destroy(p->gameObject());
  if (!drops) return;
  for (const auto& [monster, list] : *drops) {
    // Besides skipping monsters without drops, this makes list->front() below valid.
    if (!list || list->empty()) continue;
    engine::GameObject& o = NpcPanelTemplate
                                ? engine::Instantiate(*NpcPanelTemplate, &content.transform())
                                : engine::GameObject::Create("", &content.transform());
    o.SetName(std::to_string(monster));
    o.SetActive(true);
    auto* panel = o.GetComponent<DropNpcPanel>();
    if (!panel) panel = &o.AddComponent<DropNpcPanel>();
    panel->DropList = list;
    // The id and the item window must be set before SetDropItems, because AddTile logs the one and
    // hands the other to the item tiles.
    panel->npc_id = monster;
    panel->ItemIfoWindow = ItemIfoWindow;
    panel->SetDropItems(list);
    if (const auto& first = list->front(); first && first->npc)
      panel->SetNpcSprite(first->npc->avatarId);
  }
}

void DropScriptLocation::Reflect(engine::TypeBuilder& t) {
  t.Field("ItemIfoWindow", &DropScriptLocation::ItemIfoWindow)
      .Field("LocationNpcContent", &DropScriptLocation::LocationNpcContent)
      .Field("NpcPanelTemplate", &DropScriptLocation::NpcPanelTemplate);
}

}  // namespace velmora
