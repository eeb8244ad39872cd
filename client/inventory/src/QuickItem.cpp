/*
 * Makes a quick copy mirror its source item. Linking stores references to the source and to its
 * image, cooldown and stack components; each update then carries colour, stack count and cooldown
 * over to the copy's own widgets. A click is passed on to the source. When the source is gone, the
 * copy leaves its cell and destroys itself.
 */
#include "client/inventory/QuickItem.h"

#include "client/inventory/ClickItem.h"
#include "client/inventory/CooldownItem.h"
#include "client/inventory/DadCell.h"
#include "client/inventory/StackItem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"

namespace velmora {

void QuickItem::SetSource(ClickItem& source) {
  itemSource = &source;
  sourceImage = source.GetComponent<engine::ui::Image>();
  cooldownSource = source.GetComponent<CooldownItem>();
  stackSource = source.GetComponent<StackItem>();
  if (!myImage) myImage = GetComponent<engine::ui::Image>();
  if (myImage && sourceImage) {
    myImage->sprite = sourceImage->sprite;
    myImage->color = sourceImage->color;
  }
  // Starting from 0 makes the next Mirror see any non-zero stack as a change and fill in the
  // count.
  myStack = 0;
  myState = MyState::Init;
}

void QuickItem::Update() {
  Mirror();
}

void QuickItem::Mirror() {
  if (!itemSource) {
    // The source view is gone: so is the copy, and its slot is free again.
    engine::Transform* parent = transform().parent();
    // The copy is detached before the cell refreshes, so the cell no longer has it as a child at
    // that point.
    transform().SetParent(nullptr, false);
    if (parent)
      if (auto* cell = parent->gameObject().GetComponent<DadCell>()) {
        cell->UpdateMyItem();
        cell->UpdateBackgroundState();
      }
    engine::Object::Destroy(&gameObject());
    return;
  }
  // Only the colour is followed here; the sprite is taken once, in SetSource.
  if (myImage && sourceImage && !(myImage->color == sourceImage->color))
    myImage->color = sourceImage->color;
  if (stackSource && stackSource->GetStack() != myStack) {
    myStack = stackSource->GetStack();
    if (stackText) stackText->text = std::to_string(myStack);
    // The counter appears from 2 upwards; a single item shows no number.
    if (stackObject) stackObject->SetActive(myStack > 1);
  }
  const bool cooling = cooldownSource && cooldownSource->timeLeft > 0;
  // A source without a cooldown component counts as active.
  myState = cooling ? MyState::Cooldown : MyState::Active;
  if (cooldownMask) {
    cooldownMask->gameObject().SetActive(cooling);
    if (cooling)
      cooldownMask->fillAmount =
          CooldownItem::MaskFill(cooldownSource->cooldown, cooldownSource->timeLeft);
  }
  if (cooldownText) {
    cooldownText->gameObject().SetActive(cooling);
    if (cooling)
      cooldownText->text = std::to_string(CooldownItem::SecondsLeft(cooldownSource->timeLeft));
  }
}

void QuickItem::OnPointerClick(engine::ui::PointerEventData&) {
  ClickItem* source = itemSource.get();
  if (!source) return;
  // The source's cooldown decides, so a click during it does nothing.
  if (cooldownSource && cooldownSource->timeLeft > 0) return;
  source->UseItem();
}

void QuickItem::Reflect(engine::TypeBuilder& t) {
  t.Field("cooldownMask", &QuickItem::cooldownMask)
      .Field("cooldownText", &QuickItem::cooldownText)
      .Field("stackObject", &QuickItem::stackObject)
      .Field("stackText", &QuickItem::stackText)
      .Field("itemSource", &QuickItem::itemSource)
      .Field("myImage", &QuickItem::myImage)
      .Field("sourceImage", &QuickItem::sourceImage)
      .Field("cooldownSource", &QuickItem::cooldownSource)
      .Field("stackSource", &QuickItem::stackSource)
      .Field("myStack", &QuickItem::myStack)
      .Field("myState", &QuickItem::myState);
}

}  // namespace velmora
