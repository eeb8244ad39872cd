#pragma once
// Small helpers the social screens share: texts, showing objects, emptying containers, the
// class names of skill branches. Main thread only.
#include <string>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

namespace velmora::social {

// Sets a label's text when the label exists.
void SetText(const engine::Ref<engine::ui::Text>& label, const std::string& text);
// Sets a label to text typed by a player: its markup is shown as typed, never interpreted.
void SetPlayerText(const engine::Ref<engine::ui::Text>& label, std::string_view text);
void Show(const engine::Ref<engine::GameObject>& object, bool shown);
bool Shown(const engine::Ref<engine::GameObject>& object);
// Destroys every child of the object.
void ClearChildren(const engine::Ref<engine::GameObject>& container);
int ChildCount(const engine::Ref<engine::GameObject>& container);
// A copy of the template under the container, at the origin with scale (1, 1, 0), shown.
engine::GameObject* NewEntry(const engine::Ref<engine::GameObject>& entryTemplate,
                             const engine::Ref<engine::GameObject>& container);

// The class name of a skill branch number; "" for 0 and unknown numbers (the party list's form).
std::string ClassName(int branch);

}  // namespace velmora::social
