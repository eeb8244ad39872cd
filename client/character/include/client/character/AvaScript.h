#pragma once
// AvaScript: the hero panel of the screens outside the character sheet. It shows the hero's
// portrait (made again whenever its holder is empty), name, level and the HP, MP and experience
// bars with their counts, re-read from MainController::character every frame; a tap opens the
// character sheet. A portrait that cannot be made is reported to the crash log once per look and
// the panel carries on without it. Main thread only.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace velmora {

class AvaScript : public engine::Component {
 public:
  engine::Ref<engine::ui::Text> namech, HPCount, MPCount, EXPCount, lvl;
  engine::Ref<engine::GameObject> avatar;  // the portrait holder
  engine::Ref<engine::ui::Slider> HP, MP, EXP;

  void Start() override;
  void Update() override;
  // Remembers this screen as the way back and opens the sheet (not from a battle).
  void LoadCharacterScene();
  static void Reflect(engine::TypeBuilder& t);

 private:
  void MakePortrait();
  int failedAvatar_ = -1;  // the look whose portrait could not be made
};

}  // namespace velmora
