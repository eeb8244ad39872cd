#pragma once
// RenameScript: the rename window (the first visit's "Choose your hero's name", and the
// character screen's rename). Its confirm button sends RenameCharacter with the entered name; a
// refusal shows the server's reason in RenameInfo and leaves the window open, a success closes
// the window and its backdrop and stores "isFirstSign" = "false", so the window does not come
// back. The hero with its new name arrives over the socket. The backdrop, when there is one, is
// shown with the window. Main thread only.
#include "client/net/Records.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

namespace velmora {

class RenameScript : public engine::Component {
 public:
  engine::Ref<engine::ui::InputField> NewName;
  engine::Ref<engine::ui::Text> RenameInfo;
  engine::Ref<engine::GameObject> Bg;

  void VerifyName();
  // The answer of RenameCharacter.
  void Answer(const Ptr<ResponseBase>& answer);

  void OnEnable() override;
  void OnDisable() override;
  static void Reflect(engine::TypeBuilder& t);

 private:
  void SetInfo(const std::string& text);
  engine::Coroutine pending_;  // the name on its way; the button sends no other meanwhile
};

}  // namespace velmora
