/*
 * Shows a skill's tooltip while the pointer is over the tooltip's parent object or something
 * inside it. Update polls the hovered object and opens or closes the window. Fill writes the texts
 * at the first opening after SetSkill, which marks them as out of date.
 */
#include "client/character/SkillTooltip.h"

#include "client/character/SkillTexts.h"
#include "client/core/MainController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/ui/EventSystem.h"

namespace velmora {

void SkillTooltip::Reflect(engine::TypeBuilder& t) {
  t.Field("Name", &SkillTooltip::Name)
      .Field("Description", &SkillTooltip::Description)
      .Field("isBuff", &SkillTooltip::isBuff)
      .Field("Window", &SkillTooltip::Window);
}

void SkillTooltip::SetSkill(const Ptr<Skill>& s) {
  skill = s;
  filled_ = false;
}

void SkillTooltip::Update() {
  engine::GameObject* window = Window.get();
  engine::Transform* owner = transform().parent();
  if (!window || !owner) return;
  const engine::GameObject* hovered = engine::ui::EventSystem::current().hoveredGameObject();
  // Without a skill the pointer never counts as over, so the window stays closed.
  const bool over = hovered && skill &&
                    (&hovered->transform() == owner || hovered->transform().IsChildOf(*owner));
  // Acts only when the state changes, not on every update.
  if (over == window->activeSelf()) return;
  if (over && !filled_) Fill();
  window->SetActive(over);
}

void SkillTooltip::Fill() {
  if (!skill) return;
  filled_ = true;
  if (engine::ui::Text* name = Name.get()) name->text = skill->name.value_or("");
  // No text for this kind of skill leaves the label as it was.
  if (const auto text = TooltipDescription(*skill, isBuff, MainController::character.get()))
    if (engine::ui::Text* d = Description.get()) d->text = *text;
  if (transform().isRect()) return;  // on a canvas: the scene's place over the owner
  engine::Transform* ancestor = &transform();
  // Climbs three parents for a buff and four otherwise, so the nesting in the scene must match.
  // Only that ancestor's x is used; the height is fixed and the depth stays the tooltip's own.
  for (int i = 0; i < (isBuff ? 3 : 4) && ancestor; ++i) ancestor = ancestor->parent();
  if (!ancestor) return;
  const engine::Vector3 own = transform().position();
  transform().SetPosition({ancestor->position().x, isBuff ? 2.0f : -2.3f, own.z});
}

}  // namespace velmora
