#pragma once
// The linked copy of an item view in a quick slot. Each frame it mirrors its source: it removes
// itself when the source is gone, takes the source's colour, shows the source's count (the label
// only above 1) and, while the source cools down, the mask filled to
// 1 - (cooldown - timeLeft) / cooldown with the seconds left rounded up (state Cooldown);
// otherwise the mask and the text are hidden (state Active). A tap uses the source
// (ClickItem.UseItem) unless the source is cooling down.
#include <array>
#include <string_view>
#include <utility>

#include "engine/core/Component.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/Text.h"

namespace velmora {

class ClickItem;
class CooldownItem;
class StackItem;

class QuickItem : public engine::Component, public engine::ui::IPointerClickHandler {
 public:
  enum class MyState { Init = 0, Active = 1, Cooldown = 2 };

  engine::Ref<engine::ui::Image> cooldownMask;
  engine::Ref<engine::ui::Text> cooldownText;
  engine::Ref<engine::GameObject> stackObject;
  engine::Ref<engine::ui::Text> stackText;
  engine::Ref<ClickItem> itemSource;
  engine::Ref<engine::ui::Image> myImage;
  engine::Ref<engine::ui::Image> sourceImage;
  engine::Ref<CooldownItem> cooldownSource;
  engine::Ref<StackItem> stackSource;
  int myStack = 0;
  MyState myState = MyState::Init;

  // Links the copy to the view whose ClickItem is `source` (its picture, count and cooldown).
  void SetSource(ClickItem& source);
  void Mirror();  // one frame's mirroring, run by Update

  void Update() override;
  void OnPointerClick(engine::ui::PointerEventData& e) override;
  static void Reflect(engine::TypeBuilder& t);
};

}  // namespace velmora

template <>
struct engine::EnumNames<velmora::QuickItem::MyState> {
  static constexpr std::array<std::pair<velmora::QuickItem::MyState, std::string_view>, 3> values{
      {{velmora::QuickItem::MyState::Init, "Init"},
       {velmora::QuickItem::MyState::Active, "Active"},
       {velmora::QuickItem::MyState::Cooldown, "Cooldown"}}};
};
