#pragma once
// ConfirmationWindow: the yes/no window for deleting a friend (type 1) or inviting a player to
// the party (type 2). It stays open until the realm answers. Main thread only.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"
#include "protocol/Records.h"

namespace velmora {

class FriendScript;
class SystemMessage;

class ConfirmationWindow : public engine::Component {
 public:
  int ConfirmType = 0;
  engine::Ref<engine::ui::Text> Message;
  engine::Ref<FriendScript> friendEntry;
  std::string _accountId;
  engine::Ref<velmora::SystemMessage> SystemMessage;

  void SetConfirmType(int type, const std::string& accountId, FriendScript* entry);
  // Shows the window with its opening animation (a short scale-up).
  void Open();
  void Confirm();
  void Decline();

  void OnEnable() override;
  static void Reflect(engine::TypeBuilder& t);

 private:
  void DeleteAnswer(bool deleted);
  void InviteAnswer(const Ptr<Party>& party);
  void Close();
  engine::Routine Grow();
};

}  // namespace velmora
