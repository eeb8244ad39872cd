/*
 * Turns text with b, i, color and size tags and three character entities into runs of uniformly
 * styled text, and escapes or strips such markup. ParseRichText walks the string once and asks
 * ReadTag or ReadEntity at each possible start. Both answer with the length they recognised, or 0,
 * in which case the characters are kept as ordinary text, so malformed markup is shown as typed
 * rather than reported. StripMarkup runs the same parser, so it drops exactly the tags that the
 * parser applies.
 */
#include "engine/ui/RichText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

namespace engine::ui {
namespace {

struct NamedColour {
  std::string_view name;
  gfx::Rgba8 colour;
};

// Names are compared exactly, so only these lower-case spellings match. The list is searched from
// the top.
constexpr NamedColour kNamed[] = {
    {"aqua", {0, 255, 255, 255}},        {"black", {0, 0, 0, 255}},
    {"blue", {0, 0, 255, 255}},          {"brown", {165, 42, 42, 255}},
    {"cyan", {0, 255, 255, 255}},        {"darkblue", {0, 0, 160, 255}},
    {"fuchsia", {255, 0, 255, 255}},     {"green", {0, 128, 0, 255}},
    {"grey", {128, 128, 128, 255}},      {"gray", {128, 128, 128, 255}},
    {"lightblue", {173, 216, 230, 255}}, {"lime", {0, 255, 0, 255}},
    {"magenta", {255, 0, 255, 255}},     {"maroon", {128, 0, 0, 255}},
    {"navy", {0, 0, 128, 255}},          {"olive", {128, 128, 0, 255}},
    {"orange", {255, 165, 0, 255}},      {"purple", {128, 0, 128, 255}},
    {"red", {255, 0, 0, 255}},           {"silver", {192, 192, 192, 255}},
    {"teal", {0, 128, 128, 255}},        {"white", {255, 255, 255, 255}},
    {"yellow", {255, 255, 0, 255}},
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

enum class TagKind { Colour, Size, Bold, Italic };

// The colour is filled in only for an opening colour tag and the size only for an opening size
// tag. The kind says which one may be read.
struct Tag {
  TagKind kind;
  bool closing;
  gfx::Rgba8 colour;
  int size;
};

// Reads the tag that starts at s[at] == '<'; length of the tag or 0 when it is not one.
std::size_t ReadTag(std::string_view s, std::size_t at, float sizeScale, Tag& tag) {
  // The tag ends at the next '>', whatever lies between; quotes have no special meaning. The
  // output tag may be partly written even when 0 is returned, so it must not be used then.
  const std::size_t end = s.find('>', at + 1);
  if (end == std::string_view::npos) return 0;
  std::string_view body = s.substr(at + 1, end - at - 1);
  tag.closing = !body.empty() && body.front() == '/';
  if (tag.closing) body.remove_prefix(1);
  const std::size_t eq = body.find('=');
  const std::string_view name = body.substr(0, eq);
  const std::string_view value = eq == std::string_view::npos ? "" : body.substr(eq + 1);
  // A closing tag carries no value; one with '=' is left as text.
  if (tag.closing && eq != std::string_view::npos) return 0;
  if (name == "b" || name == "i") {
    if (eq != std::string_view::npos) return 0;
    tag.kind = name == "b" ? TagKind::Bold : TagKind::Italic;
    return end - at + 1;
  }
  if (name == "color") {
    tag.kind = TagKind::Colour;
    if (!tag.closing) {
      auto c = ParseColour(value);
      if (!c) return 0;
      tag.colour = *c;
    }
    return end - at + 1;
  }
  if (name == "size") {
    tag.kind = TagKind::Size;
    if (!tag.closing) {
      int n = 0;
      auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
      // The whole value has to be a number from 1 to 1000. The pointer check rejects trailing
      // characters, as in 12px.
      if (ec != std::errc{} || p != value.data() + value.size() || n <= 0 || n > 1000) return 0;
      // Sizes in markup are in unscaled units, like the font size: 15 at scale 1.5 is 22.5 and
      // becomes 23. A tiny scale still leaves at least 1.
      tag.size = std::max(1, static_cast<int>(std::lround(n * sizeScale)));
    }
    return end - at + 1;
  }
  return 0;
}

// Length of the entity at s[at] == '&' and the character it stands for; 0 when none.
std::size_t ReadEntity(std::string_view s, std::size_t at, char& out) {
  static constexpr std::pair<std::string_view, char> kEntities[] = {
      {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}};
  // substr stops at the end of the string, so an entity cut short there simply compares unequal.
  for (const auto& [text, c] : kEntities)
    if (s.substr(at, text.size()) == text) {
      out = c;
      return text.size();
    }
  return 0;
}

}  // namespace

std::optional<gfx::Rgba8> ParseColour(std::string_view t) {
  if (!t.empty() && t.front() == '#') {
    t.remove_prefix(1);
    // Besides fixing the format, this guarantees an even number of digits, so reading t[i + 1]
    // below stays in range.
    if (t.size() != 6 && t.size() != 8) return std::nullopt;
    // Alpha starts at 255 for the six-digit form: #ff8000 gives 255, 128, 0, 255. Eight digits
    // overwrite it.
    std::uint8_t v[4] = {0, 0, 0, 255};
    for (std::size_t i = 0; i < t.size(); i += 2) {
      const int hi = HexDigit(t[i]), lo = HexDigit(t[i + 1]);
      if (hi < 0 || lo < 0) return std::nullopt;
      v[i / 2] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return gfx::Rgba8{v[0], v[1], v[2], v[3]};
  }
  for (const auto& n : kNamed)
    if (n.name == t) return n.colour;
  return std::nullopt;
}

void ParseRichText(std::string_view s, const gfx::TextStyle& base, float sizeScale,
                   std::vector<gfx::TextRun>& out) {
  out.clear();
  // Open colours and sizes are stacked so that closing a tag brings back the one around it. Bold
  // and italic only need a depth. The four are independent, so tags of different kinds may overlap
  // without nesting properly.
  std::vector<gfx::Rgba8> colours;
  std::vector<int> sizes;
  int bold = 0, italic = 0;
  auto current = [&] {
    gfx::TextStyle st = base;
    if (!colours.empty()) st.colour = colours.back();
    if (!sizes.empty()) st.size = sizes.back();
    // Bold or italic set in the base style stays on throughout; tags can only add to it.
    st.bold = base.bold || bold > 0;
    st.italic = base.italic || italic > 0;
    return st;
  };
  auto append = [&](std::string_view piece) {
    const gfx::TextStyle st = current();
    // A piece with the same style joins the last run, so an entity in the middle of a word doesn't
    // split it into several runs.
    if (out.empty() || !(out.back().style == st)) out.push_back({std::string(), st});
    out.back().text.append(piece);
  };
  std::size_t i = 0;
  while (i < s.size()) {
    if (s[i] == '<') {
      Tag tag{};
      if (const std::size_t len = ReadTag(s, i, sizeScale, tag)) {
        // A closing tag with nothing open is not applied. It then falls through to the plain text
        // branch and stays visible.
        bool applied = true;
        switch (tag.kind) {
          case TagKind::Colour:
            if (!tag.closing)
              colours.push_back(tag.colour);
            else if (!colours.empty())
              colours.pop_back();
            else
              applied = false;
            break;
          case TagKind::Size:
            if (!tag.closing)
              sizes.push_back(tag.size);
            else if (!sizes.empty())
              sizes.pop_back();
            else
              applied = false;
            break;
          case TagKind::Bold:
            if (!tag.closing)
              ++bold;
            else if (bold > 0)
              --bold;
            else
              applied = false;
            break;
          case TagKind::Italic:
            if (!tag.closing)
              ++italic;
            else if (italic > 0)
              --italic;
            else
              applied = false;
            break;
        }
        if (applied) {
          i += len;
          continue;
        }
      }
    } else if (s[i] == '&') {
      char c;
      if (const std::size_t len = ReadEntity(s, i, c)) {
        // The decoded character goes straight to the output and isn't scanned again, so an escaped
        // '<' can't open a tag.
        append(std::string_view(&c, 1));
        i += len;
        continue;
      }
    }
    // Plain characters up to the next possible tag or entity.
    std::size_t e = i + 1;
    while (e < s.size() && s[e] != '<' && s[e] != '&') ++e;
    // The search began one past i, so a '<' or '&' that was turned down above is taken as text
    // here and the loop moves on each time.
    append(s.substr(i, e - i));
    i = e;
  }
}

// Empty text gives no runs at all, just as ParseRichText does for an empty string.
void PlainRuns(std::string_view text, const gfx::TextStyle& base, std::vector<gfx::TextRun>& out) {
  out.clear();
  if (!text.empty()) out.push_back({std::string(text), base});
}

// '>' needs no escape, since it only matters after a '<'. '&' does need one, or text that already
// contains an entity would come out decoded.
std::string EscapeMarkup(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '<')
      out += "&lt;";
    else if (c == '&')
      out += "&amp;";
    else
      out += c;
  }
  return out;
}

std::string StripMarkup(std::string_view markup) {
  std::vector<gfx::TextRun> runs;
  ParseRichText(markup, {}, 1.f, runs);
  std::string out;
  for (const auto& r : runs) out += r.text;
  return out;
}

}  // namespace engine::ui
