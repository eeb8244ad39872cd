#pragma once
// AddStats: the character sheet's "+" buttons (every object tagged "AddStatsButton", shown while
// the hero has unspent points) and the reset of the spent points for crystals. The realm applies
// each point and pushes the new hero; the client only hides the buttons. Main thread only.
#include <string>
#include <vector>

#include "client/core/SystemMessage.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

namespace velmora {

class AddStats : public engine::Component {
 public:
  std::vector<engine::GameObject*> addStatsButtons;  // collected at Start
  engine::Ref<SystemMessage> SystemMsgWindow;
  engine::Ref<engine::GameObject> ConfirmWindwo;
  engine::Ref<engine::ui::Text> ResetPrice;
  engine::Ref<engine::GameObject> AddStatButtonClose;  // may be absent
  int BaseCostForReset = 10;

  // "strength" ... "intelligence" send one point; "reset" asks the bag and sends the reset.
  void addStat(const std::string& stat);
  // The reset button: the price check, then the confirmation window.
  void ConfirmOnRest();
  void IsInventoryFullResetStat(bool isFull);

  void Start() override;
  void Update() override;
  static void Reflect(engine::TypeBuilder& t);

 private:
  void Send(int stat);
  void Say(const std::string& text);
};

}  // namespace velmora
