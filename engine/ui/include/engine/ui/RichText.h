#pragma once
// Text markup: <color=#RRGGBB>, <color=#RRGGBBAA>, <color=name>, <size=N>, <b>, <i> and their
// closing tags; a newline is a line break. A closing tag ends the innermost open tag of its kind;
// an opening tag left open lasts to the end. Anything else that looks like a tag (an unknown name,
// a malformed value, a closing tag with nothing open) is shown as it stands. The entities &lt;,
// &gt; and &amp; show as <, > and &.
//
// Text that comes from players (names, chat) goes through EscapeMarkup before it is put into a
// marked-up text, so it shows literally and can never open a tag.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/gfx/TextLayout.h"

namespace engine::ui {

// Appends the runs of markup to out (cleared first). Sizes of <size=N> are multiplied by
// sizeScale (the canvas scale), the base style's size is taken as it is.
void ParseRichText(std::string_view markup, const gfx::TextStyle& base, float sizeScale,
                   std::vector<gfx::TextRun>& out);

// The text as plain runs, without interpreting any markup.
void PlainRuns(std::string_view text, const gfx::TextStyle& base, std::vector<gfx::TextRun>& out);

std::string EscapeMarkup(std::string_view text);
// The characters a reader sees: tags removed, entities decoded.
std::string StripMarkup(std::string_view markup);

// "#RRGGBB", "#RRGGBBAA" or a colour name (red, green, blue, white, black, yellow, cyan,
// magenta, orange, purple, grey/gray, silver, brown, lime, maroon, navy, olive, teal, aqua,
// fuchsia, darkblue, lightblue).
std::optional<gfx::Rgba8> ParseColour(std::string_view text);

}  // namespace engine::ui
