/*
 * Positions the active rect children of a UI object in a row, a column or a grid, and works out
 * how much room they need. PreferredSize measures without moving the children, while Arrange
 * writes their rects through Place. Both take their list from Children and their numbers from
 * Measure (rows and columns) or Grid (grids), so the measured and the arranged layout rest on the
 * same arithmetic. Positions are counted from the parent's top-left corner with y running down,
 * and only Place turns them into anchored positions.
 */
#include "engine/ui/LayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine::ui {

void LayoutGroup::Reflect(TypeBuilder& t) {
  t.Field("padding", &LayoutGroup::padding).Field("childAlignment", &LayoutGroup::childAlignment);
}

// Inactive children and children without a rect are skipped, so they take up neither a slot nor
// spacing. The output is cleared first, so a filled vector can be passed in again.
void LayoutGroup::Children(std::vector<RectTransform*>& out) const {
  out.clear();
  for (GameObject* child : gameObject().transform().children())
    if (child->activeSelf() && child->transform().isRect())
      out.push_back(static_cast<RectTransform*>(&child->transform()));
}

// x and y give the child's top-left corner, measured right and down from the parent's top-left.
// With both anchors on that one point, the size delta is the full size. The anchored position
// refers to the pivot, hence the shift: x 10, y 20, size 100 by 40 and a centred pivot give (60,
// -40).
void LayoutGroup::Place(RectTransform& child, float x, float y, float w, float h) {
  child.SetAnchorMin({0, 1});
  child.SetAnchorMax({0, 1});
  child.SetSizeDelta({w, h});
  const Vector2 p = child.pivot();
  child.SetAnchoredPosition({x + p.x * w, -(y + (1 - p.y) * h)});
}

// An enabled layout group decides first, then an enabled text. Anything else keeps the size that
// was passed in, so plain rects are measured by their present rect.
Vector2 PreferredSizeOf(RectTransform& rt, Vector2 current, LayoutContext& ctx) {
  GameObject& o = rt.gameObject();
  if (auto* group = o.GetComponent<LayoutGroup>(); group && group->enabled())
    return group->PreferredSize(current, ctx);
  // Text is measured in pixels, so the width is multiplied by the scale and the height divided by
  // it again. Rounding up keeps the last line whole: 45 pixels at scale 2 are 22.5 units, returned
  // as 23.
  if (auto* text = o.GetComponent<Text>(); text && text->enabled())
    return {
        current.x,
        std::ceil(text->PreferredHeight(ctx.fonts, current.x * ctx.scale, ctx.scale) / ctx.scale)};
  return current;
}

namespace {
Vector2 SizeOf(const RectTransform& rt) {
  const Rect r = rt.rect();
  return {r.width, r.height};
}
// 0 start, 0.5 centre, 1 end of the free space, for the columns and rows of an anchor.
float AlignX(gfx::TextAnchor a) {
  // The anchor values run row by row, three to a row, so the remainder picks the column and the
  // quotient the row. Value 5 gives 1 here and 0.5 in AlignY.
  return (static_cast<int>(a) % 3) * 0.5f;
}
float AlignY(gfx::TextAnchor a) {
  return (static_cast<int>(a) / 3) * 0.5f;
}
}  // namespace

void HorizontalOrVerticalLayoutGroup::Reflect(TypeBuilder& t) {
  LayoutGroup::Reflect(t);
  t.Field("spacing", &HorizontalOrVerticalLayoutGroup::spacing)
      .Field("childControlWidth", &HorizontalOrVerticalLayoutGroup::childControlWidth)
      .Field("childControlHeight", &HorizontalOrVerticalLayoutGroup::childControlHeight)
      .Field("childForceExpandWidth", &HorizontalOrVerticalLayoutGroup::childForceExpandWidth)
      .Field("childForceExpandHeight", &HorizontalOrVerticalLayoutGroup::childForceExpandHeight);
}

// Fills one item per child with its extent along the stacking axis (main) and across it (cross).
// The total covers the main extents plus the gaps, but not the padding.
void HorizontalOrVerticalLayoutGroup::Measure(Vector2 size, LayoutContext& ctx,
                                              std::vector<Item>& items, float& total) const {
  static thread_local std::vector<RectTransform*> children;
  Children(children);
  items.clear();
  const bool v = vertical();
  const float innerCross = v ? size.x - padding.horizontal() : size.y - padding.vertical();
  const bool controlMain = v ? childControlHeight : childControlWidth;
  const bool controlCross = v ? childControlWidth : childControlHeight;
  total = 0;
  for (RectTransform* rt : children) {
    Vector2 s = SizeOf(*rt);
    // The cross size has to be set before the preferred size is asked for: in a column this is the
    // width, and the height of a wrapped text depends on it.
    if (controlCross) (v ? s.x : s.y) = innerCross;
    if (controlMain) s = PreferredSizeOf(*rt, s, ctx);
    items.push_back({rt, v ? s.y : s.x, v ? s.x : s.y});
    total += v ? s.y : s.x;
  }
  // Gaps lie only between neighbours, so 3 items get 2. The check also keeps the unsigned size() -
  // 1 from wrapping round on an empty list.
  if (items.size() > 1) total += spacing * static_cast<float>(items.size() - 1);
}

Vector2 HorizontalOrVerticalLayoutGroup::PreferredSize(Vector2 size, LayoutContext& ctx) {
  std::vector<Item> items;
  float total;
  Measure(size, ctx, items, total);
  float cross = 0;
  for (const auto& it : items) cross = std::max(cross, it.cross);
  // Only the stacking axis is computed. The other one comes back as the caller gave it.
  return vertical() ? Vector2{size.x, total + padding.vertical()}
                    : Vector2{total + padding.horizontal(), size.y};
}

void HorizontalOrVerticalLayoutGroup::Arrange(Vector2 size, LayoutContext& ctx) {
  static thread_local std::vector<Item> items;
  float total;
  Measure(size, ctx, items, total);
  const bool v = vertical();
  const float innerMain = v ? size.y - padding.vertical() : size.x - padding.horizontal();
  const float innerCross = v ? size.x - padding.horizontal() : size.y - padding.vertical();
  // Expanding changes the children's size, so it only applies on an axis where the group controls
  // that size.
  const bool expand = v ? (childForceExpandHeight && childControlHeight)
                        : (childForceExpandWidth && childControlWidth);
  float extra = 0;
  // Free space is shared equally: 300 inside and three items totalling 240 add 20 to each. Nothing
  // is shrunk when the total is too large; the items then run past the end.
  if (expand && !items.empty() && total < innerMain)
    extra = (innerMain - total) / static_cast<float>(items.size());
  // Expanded items start at the padding edge. Otherwise the alignment gets a share of the free
  // space: 60 left over and centred starts at 30. The lower limit of 0 keeps overflowing content
  // from starting before the padding.
  float pos = (expand ? 0.f : std::max(0.f, innerMain - total)) *
              (v ? AlignY(childAlignment) : AlignX(childAlignment));
  for (const auto& it : items) {
    const float main = it.main + extra;
    // This may be negative: a centred child that is wider than the inner area sticks out equally
    // on both sides.
    const float crossPos =
        (innerCross - it.cross) * (v ? AlignX(childAlignment) : AlignY(childAlignment));
    if (v)
      Place(*it.rt, padding.left + crossPos, padding.top + pos, it.cross, main);
    else
      Place(*it.rt, padding.left + pos, padding.top + crossPos, main, it.cross);
    pos += main + spacing;
  }
}

void GridLayoutGroup::Reflect(TypeBuilder& t) {
  LayoutGroup::Reflect(t);
  t.Field("cellSize", &GridLayoutGroup::cellSize)
      .Field("spacing", &GridLayoutGroup::spacing)
      .Field("constraint", &GridLayoutGroup::constraint)
      .Field("constraintCount", &GridLayoutGroup::constraintCount);
}

void GridLayoutGroup::Grid(Vector2 size, int count, int& columns, int& rows) const {
  // An empty grid counts as one cell, so its preferred size still holds a single cell.
  const int n = std::max(count, 1);
  // One column until the constraint says otherwise (a value outside the enumeration included).
  columns = 1;
  rows = n;
  switch (constraint) {
    case Constraint::FixedColumnCount:
      columns = std::max(1, constraintCount);
      // Integer division rounded up: 7 children in 3 columns need (7 + 2) / 3 = 3 rows.
      rows = (n + columns - 1) / columns;
      break;
    case Constraint::FixedRowCount:
      rows = std::max(1, constraintCount);
      columns = (n + rows - 1) / rows;
      break;
    case Constraint::Flexible: {
      // One extra gap is added to the width so that each column costs exactly cell plus spacing. A
      // width of 320 with cells of 100 and gaps of 10 gives 330 / 110 = 3 columns. The divisor is
      // kept at 1 or more against zero or negative sizes.
      const float w = size.x - padding.horizontal() + spacing.x;
      columns =
          std::max(1, static_cast<int>(std::floor(w / std::max(1.f, cellSize.x + spacing.x))));
      rows = (n + columns - 1) / columns;
      break;
    }
  }
}

Vector2 GridLayoutGroup::PreferredSize(Vector2 size, LayoutContext&) {
  std::vector<RectTransform*> children;
  Children(children);
  int columns = 1, rows = 1;
  Grid(size, static_cast<int>(children.size()), columns, rows);
  return {padding.horizontal() + columns * cellSize.x + (columns - 1) * spacing.x,
          padding.vertical() + rows * cellSize.y + (rows - 1) * spacing.y};
}

void GridLayoutGroup::Arrange(Vector2 size, LayoutContext&) {
  static thread_local std::vector<RectTransform*> children;
  Children(children);
  if (children.empty()) return;
  int columns = 1, rows = 1;
  Grid(size, static_cast<int>(children.size()), columns, rows);
  // Alignment looks at the columns that are really filled, so two children in a grid four columns
  // wide are centred as a block of two.
  const int usedColumns = std::min(columns, static_cast<int>(children.size()));
  const float blockW = usedColumns * cellSize.x + (usedColumns - 1) * spacing.x;
  const float blockH = rows * cellSize.y + (rows - 1) * spacing.y;
  const float x0 = padding.left + (size.x - padding.horizontal() - blockW) * AlignX(childAlignment);
  const float y0 = padding.top + (size.y - padding.vertical() - blockH) * AlignY(childAlignment);
  for (std::size_t i = 0; i < children.size(); ++i) {
    // Cells fill from left to right, then down, whichever constraint is set: with 3 columns, child
    // 4 lands in column 1, row 1.
    const int col = static_cast<int>(i) % columns, row = static_cast<int>(i) / columns;
    Place(*children[i], x0 + col * (cellSize.x + spacing.x), y0 + row * (cellSize.y + spacing.y),
          cellSize.x, cellSize.y);
  }
}

void ContentSizeFitter::Reflect(TypeBuilder& t) {
  t.Field("horizontalFit", &ContentSizeFitter::horizontalFit)
      .Field("verticalFit", &ContentSizeFitter::verticalFit);
}

}  // namespace engine::ui
