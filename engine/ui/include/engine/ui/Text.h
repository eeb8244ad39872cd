/*
 * Gathers a label's settings in public fields and keeps beside them the parts of a cache: a key
 * copied from the layout inputs, the styled runs and the finished layout. The fields are assigned
 * directly, with no setter to announce a change, so a change shows only when a new key is compared
 * with the stored one. Measuring and layout take the font library, pixel sizes and scale from the
 * caller. The specialisations at the end pair enum values with their names.
 */
#pragma once
// Text: a label with rich-text markup (see RichText.h), alignment, wrapping and line spacing.
// The layout is cached and redone only when the text, its style, the rectangle or the canvas
// scale change. Put player-supplied text through EscapeMarkup before mixing it into markup.
#include <string>
#include <vector>

#include "engine/gfx/TextLayout.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {

enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };
using TextAnchor = gfx::TextAnchor;

class Text : public Graphic {
 public:
  std::string text;
  int fontSize = 14;
  FontStyle fontStyle = FontStyle::Normal;
  gfx::FontFamily font = gfx::FontFamily::Sans;
  TextAnchor alignment = TextAnchor::UpperLeft;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Overflow;
  float lineSpacing = 1;
  bool supportRichText = true;
  // A drop shadow under the letters; off while its alpha is 0.
  Color shadowColor = Color::clear();
  Vector2 shadowDistance{1.5f, -1.5f};

  void Draw(DrawContext& ctx, const gfx::RectF& rect, bool flipX, bool flipY) override;
  // Height the text needs at a given width, both in screen pixels.
  float PreferredHeight(gfx::FontLibrary& fonts, float widthPx, float scale);
  // The result comes back by reference, so a caller that needs it beyond a later layout of the
  // same label should take a copy.
  const gfx::TextLayoutResult& Layout(gfx::FontLibrary& fonts, float widthPx, float heightPx,
                                      float scale);

  static void Reflect(TypeBuilder& t);

 private:
  // A setting that affects the layout needs a member here as well as in Text; otherwise two
  // different layouts compare as equal.
  struct Key {
    std::string text;
    // The starting values of -1 for font size, width and height, and 0 for scale, keep an unused
    // key from matching that of an ordinary label.
    int fontSize = -1;
    FontStyle style{};
    gfx::FontFamily font{};
    TextAnchor alignment{};
    HorizontalWrapMode h{};
    VerticalWrapMode v{};
    float lineSpacing = 0, width = -1, height = -1, scale = 0;
    bool rich = false;
    // The key has a colour but no shadow members, so changing the shadow leaves two keys equal.
    Color colour;
    // The default comparison covers each member, floats exactly: widths of 200 and 200.5 make
    // different keys.
    bool operator==(const Key&) const = default;
  };
  // Describes what runs_ and layout_ were built from, so the three must be updated together.
  Key key_;
  std::vector<gfx::TextRun> runs_;
  gfx::TextLayoutResult layout_;
};

}  // namespace engine::ui

template <>
struct engine::EnumNames<engine::ui::FontStyle> {
  // The array length must follow the enum: a missing entry would be filled with value 0 (Normal)
  // and an empty name, without a compile error.
  static constexpr std::array<std::pair<engine::ui::FontStyle, std::string_view>, 4> values{
      {{engine::ui::FontStyle::Normal, "Normal"},
       {engine::ui::FontStyle::Bold, "Bold"},
       {engine::ui::FontStyle::Italic, "Italic"},
       {engine::ui::FontStyle::BoldAndItalic, "BoldAndItalic"}}};
};
template <>
struct engine::EnumNames<engine::gfx::FontFamily> {
  static constexpr std::array<std::pair<engine::gfx::FontFamily, std::string_view>, 2> values{
      {{engine::gfx::FontFamily::Sans, "Sans"}, {engine::gfx::FontFamily::Serif, "Serif"}}};
};
template <>
struct engine::EnumNames<engine::ui::HorizontalWrapMode> {
  static constexpr std::array<std::pair<engine::ui::HorizontalWrapMode, std::string_view>, 2>
      values{{{engine::ui::HorizontalWrapMode::Wrap, "Wrap"},
              {engine::ui::HorizontalWrapMode::Overflow, "Overflow"}}};
};
template <>
struct engine::EnumNames<engine::ui::VerticalWrapMode> {
  static constexpr std::array<std::pair<engine::ui::VerticalWrapMode, std::string_view>, 2> values{
      {{engine::ui::VerticalWrapMode::Truncate, "Truncate"},
       {engine::ui::VerticalWrapMode::Overflow, "Overflow"}}};
};
// LayoutGroup::childAlignment uses this enum too, so code that looks up its names must see this
// specialisation first.
template <>
struct engine::EnumNames<engine::gfx::TextAnchor> {
  using A = engine::gfx::TextAnchor;
  static constexpr std::array<std::pair<A, std::string_view>, 9> values{
      {{A::UpperLeft, "UpperLeft"},
       {A::UpperCenter, "UpperCenter"},
       {A::UpperRight, "UpperRight"},
       {A::MiddleLeft, "MiddleLeft"},
       {A::MiddleCenter, "MiddleCenter"},
       {A::MiddleRight, "MiddleRight"},
       {A::LowerLeft, "LowerLeft"},
       {A::LowerCenter, "LowerCenter"},
       {A::LowerRight, "LowerRight"}}};
};
