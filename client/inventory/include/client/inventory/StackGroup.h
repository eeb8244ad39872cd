#pragma once
// A panel that owns its cells (the bag, the worn slots, the trash, a vendor's goods). It vetoes
// the direct exchange of two cells and performs the move itself once the drag is over: merging
// equal stacks, asking for a split amount when the move leaves the panel, trading between panels
// that have cash, honouring the cells' sort filters and emptying a trash panel. Every actual
// move still goes through DadCell::SwapItems or DadCell::AddItem, so the equip rules and the
// server reports apply. Change notices call "OnStackGroupEvent" on the panels and their
// ancestors, then on each additional receiver.
#include <vector>

#include "client/inventory/DadEventDescriptor.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace engine {
namespace audio {
class AudioSource;
}
}  // namespace engine

namespace velmora {

class SplitInterface;
class StackCell;
class StackItem;

enum class MyState { WaitForRequest = 0, WaitForEvent = 1, Busy = 2 };

class StackGroup : public engine::Component {
 public:
  bool splitOuter = false;
  bool arrangeMode = false;
  bool trashBinMode = false;
  engine::audio::AudioClipRef trashBinSound;
  engine::Ref<engine::audio::AudioSource> audioSource;
  std::vector<engine::Ref<engine::GameObject>> eventAdditionalReceivers;
  MyState myState = MyState::WaitForRequest;

  static bool globalSplit;
  static engine::Ref<SplitInterface> splitInterface;

  int AddItem(StackItem* stackItem, int limit);
  int DistributeAnywhere(StackItem* stackItem, int amount, StackCell* reservedStackCell);
  int DistributeInItems(StackItem* stackItem, int amount, StackCell* reservedStackCell);
  int DistributeInCells(StackItem* stackItem, int amount, StackCell* reservedStackCell);
  void RemoveItem(StackCell* stackCell, int limit);
  void RemoveItem(StackItem* stackItem, int limit);
  bool ReplaceItems(StackItem* currentStackItem, StackItem* sourceStackItem,
                    StackGroup* sourceStackGroup);
  int GetAllowedSpace(StackItem* stackItem);
  std::vector<StackCell*> GetFreeStackCells(StackItem* stackItem);
  std::vector<StackItem*> GetSimilarStackItems(StackItem* stackItem);
  void OnDadGroupEvent(DadEventDescriptor& desc);
  void ToggleGlobalSplit();
  void SendNotification(StackGroup* sourceGroup, StackGroup* destinationGroup);
  void PlaySound(const engine::audio::AudioClipRef& clip);

  void Awake() override;
  static void Reflect(engine::TypeBuilder& t);

 private:
  engine::Routine EventHandler(DadEventDescriptor desc);
  std::vector<StackCell*> Cells() const;
};

}  // namespace velmora

template <>
struct engine::EnumNames<velmora::MyState> {
  static constexpr std::array<std::pair<velmora::MyState, std::string_view>, 3> values{
      {{velmora::MyState::WaitForRequest, "WaitForRequest"},
       {velmora::MyState::WaitForEvent, "WaitForEvent"},
       {velmora::MyState::Busy, "Busy"}}};
};
