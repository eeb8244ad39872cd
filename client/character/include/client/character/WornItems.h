#pragma once
// WornItems: the hero's worn items around the character sheet's figure, one picture per place
// (the EquipmentCharacter field of the same name). A place shows the picture of the item worn
// there (a two-handed weapon in the right hand's place), else the place's own scene picture (its
// silhouette); re-read from MainController::character every frame. A place whose picture carries
// a DropItem hands it the item, so pressing the place opens the item window. Main thread only.
#include <array>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/gfx/SpriteField.h"
#include "engine/ui/Image.h"

namespace velmora {

class WornItems : public engine::Component {
 public:
  using Place = engine::Ref<engine::ui::Image>;
  Place head_item, neck_item, chest_item, waist_item, feet_item, boots_item, gloves_item,
      left_hand_item, right_hand_item, left_hand_ring_item, right_hand_ring_item;

  void Start() override;
  void Update() override;
  static void Reflect(engine::TypeBuilder& t);

 private:
  static constexpr std::size_t kPlaces = 11;
  std::array<Place*, kPlaces> Places();
  std::array<engine::SpriteRef, kPlaces> empty_{};  // each place's silhouette
  std::array<engine::Color, kPlaces> emptyColour_{};
  std::array<std::int64_t, kPlaces> shown_{};  // the base item shown in each place; 0: none
};

}  // namespace velmora
