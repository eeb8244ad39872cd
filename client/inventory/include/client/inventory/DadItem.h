#pragma once
// An item view: the picture of one Item in a cell. Dragging it shows a floating copy ("Icon") on
// the shared overlay canvas "DragAndDropCanvas" that follows the pointer; the cell under the
// pointer at release runs the drop (DadCell::OnDrop). Released over no cell, the view stays where
// it was and EmptyDrop goes up from the view. Main thread only.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/PointerEventData.h"
#include "protocol/Records.h"

namespace velmora {

class DadCell;

class DadItem : public engine::Component,
                public engine::ui::IBeginDragHandler,
                public engine::ui::IDragHandler,
                public engine::ui::IEndDragHandler {
 public:
  Ptr<Item> item;

  static bool dragDisabled;
  static engine::Ref<DadItem> draggedItem;
  static engine::Ref<engine::GameObject> icon;
  static engine::Ref<DadCell> sourceCell;
  static engine::Ref<engine::GameObject> canvas;
  static constexpr const char* canvasName = "DragAndDropCanvas";
  static constexpr int canvasSortOrder = 100;

  // Callbacks for every drag start and end, with the dragged view. Cells add themselves while
  // enabled and remove themselves by the id Subscribe gave.
  using DragCallback = std::function<void(DadItem&)>;
  static int SubscribeDragStart(DragCallback fn);
  static int SubscribeDragEnd(DragCallback fn);
  static void Unsubscribe(int id);
  static void OnItemDragStartEvent(DadItem& view);
  static void OnItemDragEndEvent(DadItem& view);

  void Awake() override;
  void OnDisable() override;
  void OnBeginDrag(engine::ui::PointerEventData& e) override;
  void OnDrag(engine::ui::PointerEventData& e) override;
  void OnEndDrag(engine::ui::PointerEventData& e) override;

  void ResetConditions();
  void MakeRaycast(bool on);
  DadCell* GetCell() const;

  static void Reflect(engine::TypeBuilder& t);

 private:
  void MoveIcon(engine::Vector2 screenPosition);
};

}  // namespace velmora
