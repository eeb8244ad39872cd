#pragma once
// Layout groups place the active children of their object: in a column, in a row or in a grid,
// inside the padding, aligned by childAlignment. They run in the UI system's layout pass, before
// the children are laid out themselves. ContentSizeFitter sizes its object to what its layout
// group needs (a growing list inside a scroll view).
#include "engine/core/Component.h"
#include "engine/core/Registry.h"
#include "engine/core/Vector.h"
#include "engine/gfx/Font.h"
#include "engine/gfx/TextLayout.h"

namespace engine {
class RectTransform;
}

namespace engine::ui {

struct RectOffset {
  int left = 0, right = 0, top = 0, bottom = 0;
  int horizontal() const { return left + right; }
  int vertical() const { return top + bottom; }
};

struct LayoutContext {
  gfx::FontLibrary& fonts;
  float scale;
};

class LayoutGroup : public Component {
 public:
  RectOffset padding;
  gfx::TextAnchor childAlignment = gfx::TextAnchor::UpperLeft;

  // Positions and sizes the children inside `size` (this object's rectangle, local units).
  virtual void Arrange(Vector2 size, LayoutContext& ctx) = 0;
  // The size the children need; the width is given (for wrapping text), the height computed.
  virtual Vector2 PreferredSize(Vector2 size, LayoutContext& ctx) = 0;

  static void Reflect(TypeBuilder& t);

 protected:
  // Active children with a RectTransform, in order.
  void Children(std::vector<RectTransform*>& out) const;
  // Places a child's rectangle with its top-left corner at (x, y) from the top-left of this one.
  static void Place(RectTransform& child, float x, float y, float w, float h);
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
 public:
  float spacing = 0;
  bool childControlWidth = false;
  bool childControlHeight = false;
  bool childForceExpandWidth = false;
  bool childForceExpandHeight = false;

  void Arrange(Vector2 size, LayoutContext& ctx) override;
  Vector2 PreferredSize(Vector2 size, LayoutContext& ctx) override;
  static void Reflect(TypeBuilder& t);

 protected:
  virtual bool vertical() const = 0;

 private:
  struct Item {
    RectTransform* rt;
    float main, cross;
  };
  void Measure(Vector2 size, LayoutContext& ctx, std::vector<Item>& items, float& total) const;
};

class VerticalLayoutGroup final : public HorizontalOrVerticalLayoutGroup {
 protected:
  bool vertical() const override { return true; }
};

class HorizontalLayoutGroup final : public HorizontalOrVerticalLayoutGroup {
 protected:
  bool vertical() const override { return false; }
};

class GridLayoutGroup final : public LayoutGroup {
 public:
  enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };
  Vector2 cellSize{100, 100};
  Vector2 spacing;
  Constraint constraint = Constraint::Flexible;
  int constraintCount = 2;

  void Arrange(Vector2 size, LayoutContext& ctx) override;
  Vector2 PreferredSize(Vector2 size, LayoutContext& ctx) override;
  static void Reflect(TypeBuilder& t);

 private:
  void Grid(Vector2 size, int count, int& columns, int& rows) const;
};

class ContentSizeFitter final : public Component {
 public:
  enum class FitMode { Unconstrained, PreferredSize };
  FitMode horizontalFit = FitMode::Unconstrained;
  FitMode verticalFit = FitMode::PreferredSize;
  static void Reflect(TypeBuilder& t);
};

// Preferred size of one object in local units: what its layout group needs, the height of its
// text at its width, or its current size.
Vector2 PreferredSizeOf(RectTransform& rt, Vector2 currentSize, LayoutContext& ctx);

}  // namespace engine::ui

template <>
struct engine::FieldCodec<engine::ui::RectOffset> : engine::PlainCopy<engine::ui::RectOffset> {
  // [left, right, top, bottom]
  static void Read(engine::ui::RectOffset& out, const Json& in, LoadContext& ctx) {
    if (!in.IsArray() || in.Size() != 4) ctx.Fail("padding is [left, right, top, bottom]");
    int* v[4] = {&out.left, &out.right, &out.top, &out.bottom};
    for (rapidjson::SizeType i = 0; i < 4; ++i) {
      if (!in[i].IsNumber()) ctx.Fail("padding is [left, right, top, bottom]");
      *v[i] = static_cast<int>(in[i].GetDouble());
    }
  }
  static void Write(const engine::ui::RectOffset& in, Json& out, JsonAllocator& alloc) {
    out.SetArray();
    for (int v : {in.left, in.right, in.top, in.bottom}) out.PushBack(v, alloc);
  }
};
template <>
struct engine::EnumNames<engine::ui::GridLayoutGroup::Constraint> {
  using C = engine::ui::GridLayoutGroup::Constraint;
  static constexpr std::array<std::pair<C, std::string_view>, 3> values{
      {{C::Flexible, "Flexible"},
       {C::FixedColumnCount, "FixedColumnCount"},
       {C::FixedRowCount, "FixedRowCount"}}};
};
template <>
struct engine::EnumNames<engine::ui::ContentSizeFitter::FitMode> {
  using F = engine::ui::ContentSizeFitter::FitMode;
  static constexpr std::array<std::pair<F, std::string_view>, 2> values{
      {{F::Unconstrained, "Unconstrained"}, {F::PreferredSize, "PreferredSize"}}};
};
