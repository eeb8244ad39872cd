/*
 * Shows the hero's worn equipment in eleven interface images. Start saves each image's empty look,
 * then Update compares the worn item ids with shown_ every frame and redraws only the places that
 * differ. Places(), Worn() and the arrays empty_, emptyColour_ and shown_ are matched by index
 * alone, so a change of order in one must be made in all.
 */
#include "client/character/WornItems.h"

#include <string>

#include "client/core/MainController.h"
#include "client/inventory/DropItem.h"
#include "client/presentation/AssetsStorage.h"
#include "engine/core/Registry.h"

namespace velmora {
namespace {

// The item worn in each place, in the order of WornItems::Places().
std::array<const Ptr<Item>*, 11> Worn(const EquipmentCharacter& e) {
  // The result points into e, which must outlive it. The right-hand place falls back to two_hand
  // when right_hand_item is empty.
  return {&e.head_item,
          &e.neck_item,
          &e.chest_item,
          &e.waist_item,
          &e.feet_item,
          &e.boots_item,
          &e.gloves_item,
          &e.left_hand_item,
          e.right_hand_item ? &e.right_hand_item : &e.two_hand,
          &e.left_hand_ring_item,
          &e.right_hand_ring_item};
}

}  // namespace

void WornItems::Reflect(engine::TypeBuilder& t) {
  t.Field("head_item", &WornItems::head_item)
      .Field("neck_item", &WornItems::neck_item)
      .Field("chest_item", &WornItems::chest_item)
      .Field("waist_item", &WornItems::waist_item)
      .Field("feet_item", &WornItems::feet_item)
      .Field("boots_item", &WornItems::boots_item)
      .Field("gloves_item", &WornItems::gloves_item)
      .Field("left_hand_item", &WornItems::left_hand_item)
      .Field("right_hand_item", &WornItems::right_hand_item)
      .Field("left_hand_ring_item", &WornItems::left_hand_ring_item)
      .Field("right_hand_ring_item", &WornItems::right_hand_ring_item);
}

std::array<WornItems::Place*, WornItems::kPlaces> WornItems::Places() {
  return {&head_item,       &neck_item,           &chest_item,          &waist_item,
          &feet_item,       &boots_item,          &gloves_item,         &left_hand_item,
          &right_hand_item, &left_hand_ring_item, &right_hand_ring_item};
}

// The empty look has to be taken before Update first replaces a sprite, since it is what an
// emptied place returns to.
void WornItems::Start() {
  const auto places = Places();
  for (std::size_t i = 0; i < kPlaces; ++i)
    if (engine::ui::Image* image = places[i]->get()) {
      empty_[i] = image->sprite;
      emptyColour_[i] = image->color;
    }
}

void WornItems::Update() {
  const auto& hero = MainController::character;
  if (!hero) return;
  const auto places = Places();
  // A named local, because worn keeps pointers into it for the whole loop; it stands in for a hero
  // without equipment.
  const EquipmentCharacter none;
  const auto worn = Worn(hero->equipmentCharacter ? *hero->equipmentCharacter : none);
  for (std::size_t i = 0; i < kPlaces; ++i) {
    const Ptr<Item>& item = *worn[i];
    const std::int64_t id = item ? item->base_item_id : 0;
    if (id == shown_[i]) continue;
    engine::ui::Image* image = places[i]->get();
    if (!image) continue;
    // Set only once the image is known to exist, so a place without one is tried again next frame.
    shown_[i] = id;
    // The place's tile opens the item window with what is worn there.
    auto* tile = image->GetComponent<DropItem>();
    // Cleared first so that an emptied place does not keep its former item: going from id 12 to 0
    // skips both branches below and restores the silhouette.
    if (tile) tile->item = nullptr;
    engine::SpriteRef picture;
    if (item && tile) {
      // The tile sets up the picture itself, so it is read back from the image; a place without a
      // tile asks AssetsStorage.
      tile->SetupItem(item);
      picture = image->sprite;
    } else if (item) {
      picture = AssetsStorage::GetItemSprite(std::to_string(id));
    }
    // An item without a picture (the bundle lacks it) keeps the silhouette.
    image->sprite = picture ? picture : empty_[i];
    // White leaves the picture untinted, while the silhouette needs its saved colour back.
    image->color = picture ? engine::Color::white() : emptyColour_[i];
  }
}

}  // namespace velmora
