#pragma once
// SkillTooltip: the one-line explanation over a skill button or a buff icon in battle, shown
// (its `Window`) while the pointer is over the button or icon that owns it (its parent). The
// owner hands over its skill (SetSkill); the texts are filled once, when the tooltip is first
// shown. A tooltip in the world (not on a canvas) moves to the x of its third (buff) or fourth
// (skill button) ancestor at y 2 or -2.3, keeping its z; on a canvas it keeps its place over
// its owner. Main thread only.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"
#include "protocol/Records.h"

namespace velmora {

class SkillTooltip : public engine::Component {
 public:
  engine::Ref<engine::ui::Text> Name, Description;
  engine::Ref<engine::GameObject> Window;
  bool isBuff = false;
  Ptr<Skill> skill;

  void SetSkill(const Ptr<Skill>& s);
  void Update() override;
  static void Reflect(engine::TypeBuilder& t);

 private:
  void Fill();
  bool filled_ = false;
};

}  // namespace velmora
