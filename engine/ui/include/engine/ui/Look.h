#pragma once
// The default look every screen uses: the palette, the font sizes (at the 1280x720 reference)
// and the ids of the generated widget sprites (content/ui, made by velmora-lookgen).
#include "engine/gfx/Bitmap.h"

namespace engine::ui::look {

using gfx::Rgba8;

// Palette: night-blue panels framed in old gold, crimson actions, parchment windows.
inline constexpr Rgba8 kNight{27, 24, 38, 255};
inline constexpr Rgba8 kPanel{43, 36, 55, 255};
inline constexpr Rgba8 kPanelLight{63, 54, 79, 255};
inline constexpr Rgba8 kGold{214, 176, 96, 255};
inline constexpr Rgba8 kGoldDark{140, 104, 48, 255};
inline constexpr Rgba8 kCrimson{150, 40, 42, 255};
inline constexpr Rgba8 kCrimsonDark{92, 22, 26, 255};
inline constexpr Rgba8 kSteel{70, 96, 140, 255};
inline constexpr Rgba8 kParchment{233, 218, 182, 255};
inline constexpr Rgba8 kParchmentDark{196, 172, 128, 255};
inline constexpr Rgba8 kInk{52, 36, 24, 255};
inline constexpr Rgba8 kText{236, 226, 204, 255};
inline constexpr Rgba8 kTextDim{160, 150, 135, 255};
inline constexpr Rgba8 kHealth{196, 48, 48, 255};
inline constexpr Rgba8 kMana{56, 110, 214, 255};
inline constexpr Rgba8 kExperience{120, 186, 72, 255};

// Font sizes in reference pixels.
inline constexpr int kTitleSize = 34;
inline constexpr int kHeadingSize = 24;
inline constexpr int kBodySize = 18;
inline constexpr int kSmallSize = 14;

// Sprite ids.
inline constexpr const char* kPanelSprite = "ui/panel";
inline constexpr const char* kWindowSprite = "ui/window";
inline constexpr const char* kButtonSprite = "ui/button";
inline constexpr const char* kButtonSteelSprite = "ui/button_steel";
inline constexpr const char* kFieldSprite = "ui/field";
inline constexpr const char* kSliderTrackSprite = "ui/slider_track";
inline constexpr const char* kSliderFillSprite = "ui/slider_fill";
inline constexpr const char* kSliderHandleSprite = "ui/slider_handle";
inline constexpr const char* kToggleSprite = "ui/toggle";
inline constexpr const char* kCheckmarkSprite = "ui/checkmark";
inline constexpr const char* kCellSprite = "ui/cell";
inline constexpr const char* kCircleSprite = "ui/circle";
inline constexpr const char* kFrameSprite = "ui/frame";

}  // namespace engine::ui::look
