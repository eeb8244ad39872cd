#include "client/inventory/QuickCell.h"

#include "client/inventory/ClickItem.h"
#include "client/inventory/CooldownItem.h"
#include "client/inventory/DadCell.h"
#include "client/inventory/DadItem.h"
#include "client/inventory/QuickItem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Registry.h"

namespace velmora {

void QuickCell::OnDadGroupEvent(DadEventDescriptor& desc) {
  DadCell* mine = GetComponent<DadCell>();
  switch (desc.triggerType) {
    case TriggerType::EmptyDrop:
      if (mine && desc.sourceCell.get() == mine) RemoveQuickItem();
      break;
    case TriggerType::DragGroupRequest:
    case TriggerType::DropGroupRequest:
      // The item stays in its own cell; this slot only links to it.
      if (mine && (desc.destinationCell.get() == mine || desc.sourceCell.get() == mine))
        desc.groupPermission = false;
      break;
    case TriggerType::DropEnd:
      if (mine && desc.destinationCell.get() == mine && desc.sourceCell &&
          desc.sourceCell.get() != mine)
        CreateQuickItem(desc.sourceCell->GetDadItem());
      break;
    default:
      break;
  }
}

QuickItem* QuickCell::CreateQuickItem(DadItem* item) {
  DadCell* cell = GetComponent<DadCell>();
  if (!cell || !item) return nullptr;
  ClickItem* source = item->GetComponent<ClickItem>();
  // A quick copy moved to another slot links to the copy's own source.
  if (const auto* quick = item->GetComponent<QuickItem>()) source = quick->itemSource.get();
  if (!source) return nullptr;
  const engine::Ref<ClickItem> linked(source);
  RemoveQuickItem();
  if (!linked) return nullptr;
  engine::GameObject& copy = engine::InstantiatePrefab(kTemplate);
  copy.SetName(std::string(source->gameObject().name()));
  auto* quick = copy.GetComponent<QuickItem>();
  auto* view = copy.GetComponent<DadItem>();
  if (!quick || !view) {
    engine::Object::Destroy(&copy);
    return nullptr;
  }
  quick->SetSource(*linked);
  if (auto* record = source->GetComponent<DadItem>()) view->item = record->item;
  cell->AddItem(view);
  return quick;
}

QuickItem* QuickCell::GetQuickItem() const {
  for (engine::GameObject* child : gameObject().childObjects())
    if (child && !child->isDestroying())
      if (auto* quick = child->GetComponent<QuickItem>()) return quick;
  return nullptr;
}

void QuickCell::RemoveQuickItem() {
  if (!GetQuickItem()) return;
  if (auto* cell = GetComponent<DadCell>()) {
    cell->UpdateMyItem();
    cell->RemoveItem();
  }
}

void QuickCell::Reflect(engine::TypeBuilder& t) {
  t.Method("OnDadGroupEvent", &QuickCell::OnDadGroupEvent);
  t.Method("RemoveQuickItem", &QuickCell::RemoveQuickItem);
}

void RegisterQuickSlotComponents() {
  engine::ComponentRegistry::Register<QuickCell>();
  engine::ComponentRegistry::Register<QuickItem>();
  engine::ComponentRegistry::Register<CooldownItem>();
  engine::ComponentRegistry::Register<CooldownRunner>();
}

}  // namespace velmora
