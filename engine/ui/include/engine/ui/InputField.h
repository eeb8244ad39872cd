#pragma once
// InputField: a line the player types into. A click focuses it; typed text is filtered by the
// content type (integers take digits and a leading minus) and cut at characterLimit (0: no
// limit, counted in characters); Return, Escape or a press elsewhere ends the edit. Each change
// raises onValueChanged with the text, the end of an edit raises onEndEdit. A password field
// shows one '*' per character. The text component shows the typed text literally.
#include <string>

#include "engine/core/Event.h"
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

  void OnPointerClick(PointerEventData& e) override;
  void Update() override;
  void LateUpdate() override;
  static void Reflect(TypeBuilder& t);

 private:
  std::string Filter(std::string_view typed, std::string_view existing) const;
  void Refresh();
  bool focused_ = false;
  std::string shown_;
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
