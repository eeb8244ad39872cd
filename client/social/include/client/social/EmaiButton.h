#pragma once
// EmaiButton: one letter of the mail list. A tap opens it in the shared letter view (its reward
// container is the view's child 1, its text child 2) and tells the realm it was read; the delete
// button removes it once the realm answered. Main thread only.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"
#include "protocol/Records.h"

namespace velmora {

class EmaiButton : public engine::Component {
 public:
  Ptr<GameEmail> Email;
  engine::Ref<engine::ui::Text> TitleText;
  engine::Ref<engine::ui::Text> EmailMsgText;
  engine::Ref<engine::GameObject> rewardPrefab;
  engine::Ref<engine::GameObject> vfx;
  engine::Ref<engine::GameObject> EmailBody;

  void Start() override;
  void ActiveLetterBody();
  void ClearReward();
  void DeleteEmail();
  void DestroyEmail();
  static void Reflect(engine::TypeBuilder& t);

 private:
  engine::GameObject* ViewChild(int index) const;
};

// Makes an effect at the object's place under its parent, drawn above the screen, gone in 5 s.
void PlayEffect(const engine::Ref<engine::GameObject>& effect, engine::GameObject& at);

}  // namespace velmora
