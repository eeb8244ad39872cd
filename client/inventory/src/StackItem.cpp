/*
 * Keeps a stack's count, its number on screen and the life of its object in step. Setting a count
 * rewrites the text and rechecks the condition, which shows the number above one, hides it at
 * exactly one and removes the object below that.
 */
#include "client/inventory/StackItem.h"

#include <string>

#include "client/inventory/DadCell.h"
#include "client/inventory/DadItem.h"
#include "client/inventory/StackCell.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"

namespace velmora {

void StackItem::SetStack(int n) {
  defaultStack = n;
  if (stackText) stackText->text = std::to_string(n);
  UpdateCondition();
}

void StackItem::ShowStack() {
  if (stackObject) stackObject->SetActive(true);
}

void StackItem::HideStack() {
  if (stackObject) stackObject->SetActive(false);
}

StackCell* StackItem::GetStackCell() const {
  return gameObject().GetComponentInAncestors<StackCell>();
}

void StackItem::UpdateCondition() {
  if (defaultStack > 1) return ShowStack();
  if (defaultStack == 1) return HideStack();
  // Reached for zero or less, e.g. SetStack(0). The cell is refreshed first and removes the item
  // only if it holds this very object; otherwise the object is destroyed here.
  if (DadCell* cell = gameObject().GetComponentInAncestors<DadCell>()) {
    cell->UpdateMyItem();
    if (cell->GetDadItem() && &cell->GetDadItem()->gameObject() == &gameObject())
      return cell->RemoveItem();
  }
  engine::Object::Destroy(&gameObject());
}

void StackItem::Awake() {
  if (stackText) stackText->text = std::to_string(defaultStack);
}

void StackItem::Start() {
  UpdateCondition();
}

void StackItem::Reflect(engine::TypeBuilder& t) {
  t.Field("defaultStack", &StackItem::defaultStack)
      .Field("maxStack", &StackItem::maxStack)
      .Field("stackObject", &StackItem::stackObject)
      .Field("stackText", &StackItem::stackText)
      .Field("sound", &StackItem::sound);
}

}  // namespace velmora
