#include "client/world/WorldHud.h"

#include <string>

#include "client/core/MainController.h"
#include "engine/assets/Resources.h"
#include "engine/core/Registry.h"

namespace velmora {
namespace {

void SetText(const engine::Ref<engine::ui::Text>& label, const std::string& text) {
  if (engine::ui::Text* t = label.get(); t && t->text != text) t->text = text;
}

void SetBar(const engine::Ref<engine::ui::Slider>& bar, int value, int max) {
  engine::ui::Slider* s = bar.get();
  if (!s) return;
  s->maxValue = static_cast<float>(max > 0 ? max : 1);
  s->SetValueWithoutNotify(static_cast<float>(value));
}

}  // namespace

void WorldHud::Reflect(engine::TypeBuilder& t) {
  t.Field("Portrait", &WorldHud::Portrait)
      .Field("Name", &WorldHud::Name)
      .Field("Level", &WorldHud::Level)
      .Field("HP", &WorldHud::HP)
      .Field("HPText", &WorldHud::HPText)
      .Field("MP", &WorldHud::MP)
      .Field("MPText", &WorldHud::MPText)
      .Field("Gold", &WorldHud::Gold)
      .Field("Crystals", &WorldHud::Crystals);
}

void WorldHud::Update() {
  const auto& hero = MainController::character;
  if (!hero) return;
  SetText(Name, hero->name.value_or("Nameless hero"));
  SetText(Level, "Level " + std::to_string(hero->lvl));
  SetBar(HP, hero->HP, hero->maxHP);
  SetText(HPText, std::to_string(hero->HP) + " / " + std::to_string(hero->maxHP));
  SetBar(MP, hero->MP, hero->maxMP);
  SetText(MPText, std::to_string(hero->MP) + " / " + std::to_string(hero->maxMP));
  SetText(Gold, std::to_string(hero->goldCount));
  SetText(Crystals, std::to_string(hero->crystals));
  if (hero->avatarId > 0 && hero->avatarId != shownAvatar_) {
    shownAvatar_ = hero->avatarId;
    if (engine::ui::Image* image = Portrait.get())
      if (auto sprite =
              engine::assets::Resources::LoadSprite("Avatars/" + std::to_string(shownAvatar_)))
        image->sprite = sprite;
  }
}

}  // namespace velmora
