/*
 * Edits a single line of UTF-8 text from the frame's typed characters and key presses, and writes
 * the part that fits into a Text component. Focus starts with ActivateInputField and ends in
 * DeactivateInputField, either directly or when Update finds that the selection moved on, the
 * field can't be used or Return or Escape was pressed. In between, TakeTyping passes input to
 * Insert and EditKey, and each insertion goes through Filter. The caret and the selection anchor
 * are byte offsets into the text, equal when nothing is selected, and Refresh derives the display
 * from them every frame.
 */
#include "engine/ui/InputField.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Time.h"
#include "engine/gfx/TextLayout.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Input.h"
#include "engine/ui/RichText.h"
#include "engine/ui/UiSystem.h"

namespace engine::ui {
namespace {

// Counts code points, not bytes: "aé" is three bytes but two characters.
std::size_t CountChars(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size();) {
    char32_t c;
    i += gfx::DecodeUtf8(s, i, c);
    ++n;
  }
  return n;
}

// Byte offset of the character before / after a position.
std::size_t PreviousChar(std::string_view s, std::size_t at) {
  if (at == 0) return 0;
  do --at;
  while (at > 0 && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80);
  return at;
}
std::size_t NextChar(std::string_view s, std::size_t at) {
  if (at >= s.size()) return s.size();
  char32_t c;
  return at + gfx::DecodeUtf8(s, at, c);
}

// Byte offset of character number n (the end when there are fewer).
std::size_t ByteOfChar(std::string_view s, std::size_t n) {
  std::size_t at = 0;
  while (n-- > 0 && at < s.size()) at = NextChar(s, at);
  return at;
}

// Looks from the object upwards for the root canvas; without one the scale is 1.
float CanvasScaleOf(const GameObject& o) {
  for (const GameObject* p = &o; p != nullptr; p = p->transform().parentObject()) {
    if (auto* canvas = p->GetComponent<Canvas>(); canvas && canvas->isRootCanvas())
      return canvas->scaleFactor();
  }
  return 1;
}

// Gold, readable on the dark fields of the parchment windows.
constexpr const char* kSelectionColour = "#F5C542";

// Both ends by value (std::minmax would hand back references to its arguments).
std::pair<std::size_t, std::size_t> Ordered(std::size_t a, std::size_t b) {
  return {std::min(a, b), std::max(a, b)};
}

}  // namespace

// Returns the characters of typed that may stand between before and after. Unsuitable characters
// are skipped one by one, so typing "1a2" into an empty integer field gives "12".
std::string InputField::Filter(std::string_view typed, std::string_view before,
                               std::string_view after) const {
  std::string out;
  std::size_t count = CountChars(before) + CountChars(after);
  const bool hasPoint =
      before.find('.') != std::string_view::npos || after.find('.') != std::string_view::npos;
  for (std::size_t i = 0; i < typed.size();) {
    char32_t c;
    const std::size_t len = gfx::DecodeUtf8(typed, i, c);
    const std::string_view piece = typed.substr(i, len);
    i += len;
    // The text around the insertion counts too. With a limit of 5, before "12" and after "34",
    // typing "567" accepts only the 5. A limit of zero or less means no limit.
    if (characterLimit > 0 && count >= static_cast<std::size_t>(characterLimit)) break;
    if (c < 0x20 || c == 0x7F) continue;  // no control characters in a single line
    // A minus is accepted only as the very first character, and not in front of one that is
    // already there.
    const bool atStart = before.empty() && out.empty() && (after.empty() || after.front() != '-');
    switch (contentType) {
      case ContentType::IntegerNumber:
        if (!(c >= U'0' && c <= U'9') && !(c == U'-' && atStart)) continue;
        break;
      case ContentType::DecimalNumber:
        // The point may be in the existing text (hasPoint) or among the characters just accepted
        // (out), so both are checked to keep it to one.
        if (!(c >= U'0' && c <= U'9') && !(c == U'-' && atStart) &&
            !(c == U'.' && !hasPoint && out.find('.') == std::string::npos))
          continue;
        break;
      default:
        break;
    }
    out.append(piece);
    ++count;
  }
  return out;
}

void InputField::SetTextWithoutNotify(std::string value) {
  text = Filter(value, "");
  caret_ = anchor_ = text.size();
  Refresh();
}

void InputField::SetText(std::string value) {
  std::string filtered = Filter(value, "");
  // Compared after filtering, so a value that filters down to the current text moves no caret and
  // raises no event.
  if (filtered == text) return;
  text = std::move(filtered);
  caret_ = anchor_ = text.size();
  // The display is refreshed before the listeners run, so they find it matching the new text.
  Refresh();
  onValueChanged.Invoke(text);
}

int InputField::caretPosition() const {
  return static_cast<int>(CountChars(std::string_view(text).substr(0, caret_)));
}

int InputField::selectionAnchorPosition() const {
  return static_cast<int>(CountChars(std::string_view(text).substr(0, anchor_)));
}

void InputField::ActivateInputField() {
  if (!IsInteractable()) return;
  // A field that already has the focus keeps its caret and selection.
  if (!focused_) caret_ = anchor_ = text.size();
  focused_ = true;
  typedFrame_ = Time::frameCount();  // what was typed before the focus came is not for this field
  EventSystem::current().SetSelectedGameObject(&gameObject());
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  // Cleared before anything else is called, so a nested call returns at once and onEndEdit fires
  // once for each focus.
  focused_ = false;
  anchor_ = caret_;
  // The selection is cleared only if it is still this object; otherwise the widget that took the
  // focus would lose it.
  if (EventSystem::current().currentSelectedGameObject() == &gameObject())
    EventSystem::current().SetSelectedGameObject(nullptr);
  Refresh();
  onEndEdit.Invoke(text);
}

void InputField::OnPointerClick(PointerEventData& e) {
  if (e.button == 0) ActivateInputField();
}

std::string InputField::Selected() const {
  const auto [from, to] = Ordered(caret_, anchor_);
  return text.substr(from, to - from);
}

void InputField::EraseSelection() {
  const auto [from, to] = Ordered(caret_, anchor_);
  text.erase(from, to - from);
  caret_ = anchor_ = from;
}

// Replaces the selection, or inserts at the caret when there is none. With "bc" selected in
// "abcd", typing "X" gives "aXd" and puts the caret at 2. Filter sees only the text outside the
// selection, so the characters being replaced don't count towards the limit.
void InputField::Insert(std::string_view typed) {
  const auto [from, to] = Ordered(caret_, anchor_);
  const std::string accepted =
      Filter(typed, std::string_view(text).substr(0, from), std::string_view(text).substr(to));
  if (accepted.empty() && from == to) return;
  text.replace(from, to - from, accepted);
  caret_ = anchor_ = from + accepted.size();
}

void InputField::EditKey(const KeyPress& key) {
  const bool selection = caret_ != anchor_;
  // With Shift the anchor stays behind, which starts or extends a selection; without it the anchor
  // follows and the selection collapses.
  auto moveTo = [&](std::size_t at) {
    caret_ = at;
    if (!key.shift) anchor_ = caret_;
  };
  switch (key.key) {
    case KeyCode::Left:
      // Without Shift, an arrow on a selection only collapses it to the end on that side and moves
      // no further.
      if (selection && !key.shift)
        caret_ = anchor_ = std::min(caret_, anchor_);
      else
        moveTo(PreviousChar(text, caret_));
      break;
    case KeyCode::Right:
      if (selection && !key.shift)
        caret_ = anchor_ = std::max(caret_, anchor_);
      else
        moveTo(NextChar(text, caret_));
      break;
    case KeyCode::Home:
      moveTo(0);
      break;
    case KeyCode::End:
      moveTo(text.size());
      break;
    case KeyCode::Backspace:
      // With nothing selected, the character before the caret is selected first, so one erase
      // serves both cases. At the start both offsets are 0 and nothing is removed.
      if (!selection) anchor_ = PreviousChar(text, caret_);
      EraseSelection();
      break;
    case KeyCode::Delete:
      if (!selection) anchor_ = NextChar(text, caret_);
      EraseSelection();
      break;
    case KeyCode::A:
      if (key.ctrl) {
        anchor_ = 0;
        caret_ = text.size();
      }
      break;
    case KeyCode::C:
      // A password is never copied, as that would put its plain text on the clipboard.
      if (key.ctrl && selection && contentType != ContentType::Password)
        Input::SetClipboardText(Selected());
      break;
    case KeyCode::X:
      if (key.ctrl && selection && contentType != ContentType::Password) {
        Input::SetClipboardText(Selected());
        EraseSelection();
      }
      break;
    case KeyCode::V:
      // Pasting passes through the same filter as typing, so line breaks are dropped and the limit
      // holds.
      if (key.ctrl) Insert(Input::GetClipboardText());
      break;
    default:
      break;
  }
}

// Applies the frame's input at most once. Both Update and the keyboard navigation call this, and
// typedFrame_ makes the second call in a frame do nothing, so no character goes in twice.
void InputField::TakeTyping() {
  if (!focused_ || typedFrame_ == Time::frameCount()) return;
  typedFrame_ = Time::frameCount();
  // The text may have become shorter since the offsets were set, and string operations throw on a
  // start past the end.
  caret_ = std::min(caret_, text.size());
  anchor_ = std::min(anchor_, text.size());
  const std::string before = text;
  if (!Input::inputString().empty()) Insert(Input::inputString());
  for (const KeyPress& key : Input::keyPresses()) EditKey(key);
  // However many characters and keys arrived, listeners get one event, and none if the edits
  // cancelled out.
  if (text != before) onValueChanged.Invoke(text);
}

void InputField::Update() {
  if (!focused_) return;
  // Another object took the focus (a press elsewhere, Tab).
  if (EventSystem::current().currentSelectedGameObject() != &gameObject()) {
    DeactivateInputField();
    return;
  }
  if (!IsInteractable()) {
    DeactivateInputField();
    return;
  }
  // Typing is taken before Return or Escape is tested, so characters from that same frame still
  // reach the text given to onEndEdit.
  TakeTyping();
  if (Input::GetKeyDown(KeyCode::Return) || Input::GetKeyDown(KeyCode::Escape))
    DeactivateInputField();
}

// Returns the stretch of shown that fits the text component and keeps its first character's index
// in scrollChar_, which Refresh reads afterwards. Without a usable component or width, the whole
// string comes back.
std::string InputField::VisiblePart(const std::string& shown, std::size_t caretChar) {
  Text* t = textComponent.get();
  if (t == nullptr || !t->gameObject().transform().isRect()) return shown;
  const float width =
      UiSystem::ScreenRect(static_cast<const RectTransform&>(t->gameObject().transform())).width;
  if (width <= 0) return shown;
  const float scale = CanvasScaleOf(t->gameObject());
  gfx::TextStyle style;
  // The rectangle is measured on the screen, so the font size is scaled by the canvas too, or the
  // widths couldn't be compared.
  style.size = std::max(1, static_cast<int>(std::lround(t->fontSize * scale)));
  style.bold = t->fontStyle == FontStyle::Bold || t->fontStyle == FontStyle::BoldAndItalic;
  style.italic = t->fontStyle == FontStyle::Italic || t->fontStyle == FontStyle::BoldAndItalic;
  gfx::LayoutOptions options;
  options.wrap = false;
  options.family = t->font;
  gfx::TextLayoutResult layout;
  auto widthOf = [&](std::size_t fromChar, std::size_t toChar) {
    const std::size_t a = ByteOfChar(shown, fromChar), b = ByteOfChar(shown, toChar);
    const gfx::TextRun run{shown.substr(a, b - a), style};
    gfx::LayoutText(UiSystem::Get().fonts(), std::span(&run, 1), options, layout);
    return layout.usedWidth;
  };
  // Suppose each character is 1 wide, the field 5 and the text 8 long. With the caret at 8,
  // scrolling goes from 0 to 3 and characters 3 to 7 show. Moving the caret to 1 pulls the scroll
  // back to 1, and characters 1 to 5 show.
  const std::size_t chars = CountChars(shown);
  if (widthOf(0, chars) <= width) {
    scrollChar_ = 0;
    return shown;
  }
  // The caret stays in view; no room is left empty at the end while text is hidden before.
  scrollChar_ = std::min(scrollChar_, caretChar);
  while (scrollChar_ < caretChar && widthOf(scrollChar_, caretChar) > width) ++scrollChar_;
  while (scrollChar_ > 0 && widthOf(scrollChar_ - 1, chars) <= width) --scrollChar_;
  std::size_t end = std::max(caretChar, scrollChar_);
  while (end < chars && widthOf(scrollChar_, end + 1) <= width) ++end;
  const std::size_t a = ByteOfChar(shown, scrollChar_), b = ByteOfChar(shown, end);
  return shown.substr(a, b - a);
}

// Rebuilds the displayed string from the text, caret and focus; it changes no text and raises no
// event, so it can run at any time.
void InputField::Refresh() {
  caret_ = std::min(caret_, text.size());
  anchor_ = std::min(anchor_, text.size());
  const bool password = contentType == ContentType::Password;
  const std::string shownText = password ? std::string(CountChars(text), '*') : text;
  // Positions in the shown text (a password shows one byte per character).
  const auto shownOffset = [&](std::size_t byte) {
    return password ? CountChars(std::string_view(text).substr(0, byte)) : byte;
  };
  const std::size_t caretChar = CountChars(std::string_view(text).substr(0, caret_));
  // Without the focus the caret counts as 0, so the field shows the beginning of its text. This
  // call must come before scrollChar_ is read below.
  std::string visible = VisiblePart(shownText, focused_ ? caretChar : 0);
  const std::size_t start = ByteOfChar(shownText, scrollChar_);
  // Clamps an offset to the visible stretch and makes it relative to it. With start 3 and 5
  // visible bytes, a selection from 1 to 6 becomes 0 to 3.
  const auto local = [&](std::size_t shownByte) {
    return std::clamp<std::size_t>(shownByte, start, start + visible.size()) - start;
  };
  const std::size_t caretAt = local(shownOffset(caret_));
  const auto [selFrom, selTo] = Ordered(local(shownOffset(caret_)), local(shownOffset(anchor_)));
  // A caret that blinks twice a second while the field has the focus.
  const bool caretShown = focused_ && std::fmod(Time::unscaledTime(), 1.0) < 0.5;
  const bool selection = focused_ && selTo > selFrom;
  std::string shown;
  if (selection) {
    // The pieces are escaped because rich text is on while a selection shows, and a typed "<"
    // would otherwise be read as markup. In the other cases rich text is off and the text goes in
    // as it is.
    shown = EscapeMarkup(visible.substr(0, selFrom)) + "<color=" + kSelectionColour + ">" +
            EscapeMarkup(visible.substr(selFrom, selTo - selFrom)) + "</color>" +
            EscapeMarkup(visible.substr(selTo));
  } else if (caretShown) {
    shown = visible.substr(0, caretAt) + '|' + visible.substr(caretAt);
  } else {
    shown = visible;
  }
  if (Text* t = textComponent.get()) {
    t->supportRichText = selection;
    t->horizontalOverflow = HorizontalWrapMode::Overflow;
    // Comparing with the component's own text as well restores the display if something else
    // overwrote it.
    if (shown != shown_ || t->text != shown) t->text = shown;
  }
  shown_ = std::move(shown);
  if (Graphic* p = placeholder.get()) p->SetEnabled(text.empty() && !focused_);
}

void InputField::LateUpdate() {
  Selectable::LateUpdate();
  // Running every frame makes the caret blink and picks up changes made directly to the text
  // field.
  Refresh();
}

void InputField::Reflect(TypeBuilder& t) {
  Selectable::Reflect(t);
  t.Field("text", &InputField::text)
      .Field("characterLimit", &InputField::characterLimit)
      .Field("contentType", &InputField::contentType)
      .Field("textComponent", &InputField::textComponent)
      .Field("placeholder", &InputField::placeholder)
      .Field("onValueChanged", &InputField::onValueChanged)
      .Field("onEndEdit", &InputField::onEndEdit);
  t.Method("SetText", &InputField::SetText);
}

}  // namespace engine::ui
