#pragma once
// InputField: a line the player types into. A click (or Tab) focuses it; typed text goes in at the
// caret, replacing the selection, filtered by the content type (integers take digits and a
// leading minus) and cut at characterLimit (0: no limit, counted in characters). While focused:
// Left/Right and Home/End move the caret (with Shift they extend the selection), Backspace and
// Delete remove the selection or one character, Ctrl+A selects all, Ctrl+C / Ctrl+X copy / cut
// the selection (not from a password field) and Ctrl+V pastes. Return, Escape, Tab or a press
// elsewhere ends the edit. Each change raises onValueChanged with the text, the end of an edit
// raises onEndEdit. A password field shows one '*' per character. The text component shows the
// text literally on one line: when it is wider than the field it scrolls so the caret stays in
// view; the selection is shown in colour.
#include <cstdint>
#include <string>

#include "engine/core/Event.h"
#include "engine/ui/Input.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace engine::ui {

enum class ContentType { Standard, IntegerNumber, DecimalNumber, Password };

class InputField : public Selectable, public IPointerClickHandler {
 public:
  std::string text;
  int characterLimit = 0;
  ContentType contentType = ContentType::Standard;
  Ref<Text> textComponent;
  Ref<Graphic> placeholder;
  Event onValueChanged;
  Event onEndEdit;

  // Replaces the text (filtered and cut like typing) and reports the change.
  void SetText(std::string value);
  void SetTextWithoutNotify(std::string value);
  bool isFocused() const { return focused_; }
  void ActivateInputField();
  void DeactivateInputField();
  // Caret and selection as character positions (the selection runs between the two).
  int caretPosition() const;
  int selectionAnchorPosition() const;
  // Applies this frame's typing and editing keys now (once per frame; Update does it otherwise).
  void TakeTyping();

  void OnPointerClick(PointerEventData& e) override;
  void Update() override;
  void LateUpdate() override;
  static void Reflect(TypeBuilder& t);

 private:
  // The part of `typed` that may go in between `before` and `after`.
  std::string Filter(std::string_view typed, std::string_view before,
                     std::string_view after = {}) const;
  void Insert(std::string_view typed);
  void EditKey(const KeyPress& key);
  std::string Selected() const;
  void EraseSelection();
  void Refresh();
  // What fits the text component's width, from the scroll position on, keeping the caret in view.
  std::string VisiblePart(const std::string& shown, std::size_t caretChar);

  bool focused_ = false;
  std::string shown_;
  // Byte positions in `text`, always on character boundaries.
  std::size_t caret_ = 0;
  std::size_t anchor_ = 0;
  std::int64_t typedFrame_ = -1;
  std::size_t scrollChar_ = 0;
};

}  // namespace engine::ui

template <>
struct engine::EnumNames<engine::ui::ContentType> {
  using C = engine::ui::ContentType;
  static constexpr std::array<std::pair<C, std::string_view>, 4> values{
      {{C::Standard, "Standard"},
       {C::IntegerNumber, "IntegerNumber"},
       {C::DecimalNumber, "DecimalNumber"},
       {C::Password, "Password"}}};
};
