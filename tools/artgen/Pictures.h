#pragma once
// The generator's pictures: item and consumable icons, skill icons, portraits, backgrounds and
// battle effects.
#include <string>

#include "Canvas.h"

namespace artgen {

struct ItemLook {
  int id = 0;
  std::string itemType;  // RIGHT_HAND, HELMET, ...
  std::string kind;      // SWORD, HEAVY, ...
  std::string quality;
};
Canvas ItemIcon(const ItemLook& item);
Canvas ConsumableIcon(int iconId, const std::string& type, const std::string& quality);

struct SkillLook {
  int iconId = 0;
  int branch = 0;
  std::string kind;        // DAMAGE, UP_STAT, STUN, ...
  std::string damageType;  // PHYSICAL, MAGIC, ALL
};
Canvas SkillIcon(const SkillLook& skill);

// A portrait for a hero skin (ids below 100) or a monster (100 and up).
Canvas Portrait(int id);
// Background kinds follow the location type: castle, vendor or hunting ground.
Canvas Background(int id, int locationType);
Canvas Effect(int id);

}  // namespace artgen
