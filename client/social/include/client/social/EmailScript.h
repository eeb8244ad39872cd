#pragma once
// EmailScript: the mail screen (on the object named "Email"): the list of letters, rebuilt from
// the realm each time the screen is shown, and the shared letter view. Main thread only.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "protocol/Records.h"

namespace velmora {

class EmaiButton;
class SystemMessage;

class EmailScript : public engine::Component {
 public:
  engine::Ref<engine::GameObject> EmailContentButtons;
  engine::Ref<engine::GameObject> emailButtonPrefab;
  engine::Ref<engine::GameObject> LetterBody;
  engine::Ref<SystemMessage> SysMessageWindow;

  void OnEnable() override;
  void EmailHandler(const List<Ptr<GameEmail>>& letters);
  EmaiButton* InittEmailButton(const Ptr<GameEmail>& letter);
  void SetActive(bool shown);
  static void Reflect(engine::TypeBuilder& t);
};

}  // namespace velmora
