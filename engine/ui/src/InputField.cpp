#include "engine/ui/InputField.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/gfx/TextLayout.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Input.h"

namespace engine::ui {
namespace {

std::size_t CountChars(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size();) {
    char32_t c;
    i += gfx::DecodeUtf8(s, i, c);
    ++n;
  }
  return n;
}

void PopChar(std::string& s) {
  while (!s.empty()) {
    const auto b = static_cast<unsigned char>(s.back());
    s.pop_back();
    if ((b & 0xC0) != 0x80) break;
  }
}

}  // namespace

std::string InputField::Filter(std::string_view typed, std::string_view existing) const {
  std::string out(existing);
  std::size_t count = CountChars(out);
  for (std::size_t i = 0; i < typed.size();) {
    char32_t c;
    const std::size_t len = gfx::DecodeUtf8(typed, i, c);
    const std::string_view piece = typed.substr(i, len);
    i += len;
    if (characterLimit > 0 && count >= static_cast<std::size_t>(characterLimit)) break;
    if (c < 0x20 || c == 0x7F) continue;  // no control characters in a single line
    switch (contentType) {
      case ContentType::IntegerNumber:
        if (!(c >= U'0' && c <= U'9') && !(c == U'-' && out.empty())) continue;
        break;
      case ContentType::DecimalNumber:
        if (!(c >= U'0' && c <= U'9') && !(c == U'-' && out.empty()) &&
            !(c == U'.' && out.find('.') == std::string::npos))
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
  Refresh();
}

void InputField::SetText(std::string value) {
  std::string filtered = Filter(value, "");
  if (filtered == text) return;
  text = std::move(filtered);
  Refresh();
  onValueChanged.Invoke(text);
}

void InputField::ActivateInputField() {
  if (!IsInteractable()) return;
  focused_ = true;
  EventSystem::current().SetSelectedGameObject(&gameObject());
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  focused_ = false;
  if (EventSystem::current().currentSelectedGameObject() == &gameObject())
    EventSystem::current().SetSelectedGameObject(nullptr);
  Refresh();
  onEndEdit.Invoke(text);
}

void InputField::OnPointerClick(PointerEventData& e) {
  if (e.button == 0) ActivateInputField();
}

void InputField::Update() {
  if (!focused_) return;
  // Another object took the focus (a press elsewhere).
  if (EventSystem::current().currentSelectedGameObject() != &gameObject()) {
    DeactivateInputField();
    return;
  }
  if (!IsInteractable()) {
    DeactivateInputField();
    return;
  }
  std::string next = text;
  if (!Input::inputString().empty()) next = Filter(Input::inputString(), next);
  if (Input::GetKeyDown(KeyCode::Backspace)) PopChar(next);
  if (next != text) {
    text = std::move(next);
    onValueChanged.Invoke(text);
  }
  if (Input::GetKeyDown(KeyCode::Return) || Input::GetKeyDown(KeyCode::Escape))
    DeactivateInputField();
}

void InputField::Refresh() {
  std::string shown =
      contentType == ContentType::Password ? std::string(CountChars(text), '*') : text;
  // A caret that blinks twice a second while the field has the focus.
  if (focused_ && std::fmod(Time::unscaledTime(), 1.0) < 0.5) shown += '|';
  if (Text* t = textComponent.get()) {
    t->supportRichText = false;
    if (shown != shown_ || t->text != shown) t->text = shown;
  }
  shown_ = std::move(shown);
  if (Graphic* p = placeholder.get()) p->SetEnabled(text.empty() && !focused_);
}

void InputField::LateUpdate() {
  Selectable::LateUpdate();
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
