/*
 * Passes the UI component types listed below to ComponentRegistry, one Register call for each, and
 * keeps no state of its own. Graphic and LayoutGroup, which UiSystem finds by dynamic_cast, are
 * not in the list themselves.
 */
#include "engine/ui/UiComponents.h"

#include "engine/core/Registry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/KeyboardNavigation.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiAnimation.h"

namespace engine::ui {

// Nothing is discovered automatically: a component type reaches the registry through this function
// only if it has its own line here.
void RegisterUiComponents() {
  ComponentRegistry::Register<Canvas>();
  ComponentRegistry::Register<CanvasGroup>();
  ComponentRegistry::Register<RectMask2D>();
  ComponentRegistry::Register<Image>();
  ComponentRegistry::Register<RevertMask>();
  ComponentRegistry::Register<UiAnimation>();
  ComponentRegistry::Register<Text>();
  ComponentRegistry::Register<Button>();
  ComponentRegistry::Register<Toggle>();
  ComponentRegistry::Register<ToggleGroup>();
  ComponentRegistry::Register<Slider>();
  ComponentRegistry::Register<InputField>();
  ComponentRegistry::Register<ScrollRect>();
  ComponentRegistry::Register<VerticalLayoutGroup>();
  ComponentRegistry::Register<HorizontalLayoutGroup>();
  ComponentRegistry::Register<GridLayoutGroup>();
  ComponentRegistry::Register<ContentSizeFitter>();
  ComponentRegistry::Register<WindowKeys>();
  ComponentRegistry::Register<KeyboardBar>();
}

}  // namespace engine::ui
