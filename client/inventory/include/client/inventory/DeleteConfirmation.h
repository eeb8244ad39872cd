#pragma once
// The question asked before an item dropped on the discard cell is deleted for good. Yes sends the
// deletion to the server; No puts everything back by building the screen again from the server's
// list (nothing was sent). A screen without this window deletes at once. Main thread only.
#include "engine/core/Component.h"
#include "engine/ui/Text.h"
#include "protocol/Records.h"

namespace velmora {

class DeleteConfirmation : public engine::Component {
 public:
  engine::Ref<engine::ui::Text> Question;  // "Discard NAME for good?"

  // Shows the window for `item` (`count` of a stack; 0 for the whole of it).
  void Ask(const Item& item, int count);
  void Confirm();
  void Cancel();
  bool pending() const { return pending_; }
  static void Reflect(engine::TypeBuilder& t);

 private:
  Item item_;
  int count_ = 0;
  bool pending_ = false;
};

}  // namespace velmora
