// The first visit's rename window as a new player meets it: the built game against a spawned
// realm, a readable heading, the name typed into the window's field and sent with its confirm
// button, the realm's refusal shown in the window. (What an accepted name does to the window is
// played against a recording server in tests/client/character.)
#include <signal.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "PlayerSession.h"
#include "engine/gfx/Bitmap.h"

namespace velmora_e2e {
namespace {

namespace fs = std::filesystem;

// Relative luminance of an sRGB colour (the usual definition for contrast ratios).
double Luminance(int r, int g, int b) {
  auto channel = [](int v) {
    const double c = v / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
}
double Contrast(double a, double b) {
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

class RenameWindowEndToEnd : public PlayerSession {
 protected:
  std::string HeadingColour() {
    auto d = game->Call(
        R"({"cmd":"get","path":"Canvas/RenameWindow/Heading","component":"Text","field":"color"})");
    return d["ok"].GetBool() && d["result"].IsString() ? d["result"].GetString() : "";
  }
  void Rename(const std::string& name) {
    ASSERT_EQ(game->Do(SetText("Canvas/RenameWindow/NewName", name)), "");
    ASSERT_EQ(game->Do(Click("Canvas/RenameWindow/Confirm")), "");
  }
  // Runs frames until the window's info line says something or the window has gone.
  void WaitAnswer() {
    game->StepUntil([&] {
      return !Shown("Canvas/RenameWindow") || Text("Canvas/RenameWindow/RenameInfo") != "";
    });
  }
};

TEST_F(RenameWindowEndToEnd, ANewHeroTypesANameIntoTheWindowAndSeesWhyTheRealmRefusesIt) {
  StartGame();
  RegisterAndReachTheWorld();
  ASSERT_EQ(WaitPath("Canvas/RenameWindow"), "");
  EXPECT_EQ(Text("Canvas/RenameWindow/Heading"), "<b>Choose your hero's name</b>");

  // The heading reads clearly on the window as drawn: contrast of at least 4.5 : 1 between its
  // colour and the window behind it.
  const fs::path shots = fs::path(VELMORA_BINARY_DIR) / "screenshots";
  fs::create_directories(shots);
  const fs::path shot = shots / "rename-window.png";
  ASSERT_EQ(game->Do(R"({"cmd":"screenshot","file":)" + Quote(shot.string()) + "}"), "");
  std::string error;
  const auto frame = engine::gfx::Bitmap::Load(shot, &error);
  ASSERT_TRUE(frame) << error;
  const std::string colour = HeadingColour();
  ASSERT_EQ(colour.size(), 9u) << colour;
  const double text = Luminance(std::stoi(colour.substr(1, 2), nullptr, 16),
                                std::stoi(colour.substr(3, 2), nullptr, 16),
                                std::stoi(colour.substr(5, 2), nullptr, 16));
  // The heading's box: 480 x 50 pixels, 88 above the centre of the 1280 x 720 frame.
  std::vector<double> box;
  for (int y = 360 - 88 - 25; y < 360 - 88 + 25; ++y)
    for (int x = 640 - 240; x < 640 + 240; ++x) {
      const auto& p = frame->row(y)[x];
      box.push_back(Luminance(p.r, p.g, p.b));
    }
  std::sort(box.begin(), box.end());
  const double behind = box[box.size() / 2];  // most of the box is the window itself
  EXPECT_GE(Contrast(text, behind), 4.5);
  EXPECT_LT(box.front(), behind - 0.2) << "the heading's letters are drawn";

  // A refused name: the realm's reason in the window, which stays.
  Rename("x");
  WaitAnswer();
  EXPECT_TRUE(Shown("Canvas/RenameWindow"));
  EXPECT_NE(Text("Canvas/RenameWindow/RenameInfo"), "");
  EXPECT_NE(Pref("isFirstSign"), "false");

  // Put off: the window goes, and comes back on the next visit while no name is chosen.
  ASSERT_EQ(game->Do(Click("Canvas/RenameWindow/Later")), "");
  EXPECT_FALSE(Shown("Canvas/RenameWindow"));
  EXPECT_EQ(game->Quit(), 0);
  StartGame();
  ASSERT_EQ(WaitScene("World"), "");
  ASSERT_EQ(WaitPath("Canvas/RenameWindow"), "");
  EXPECT_EQ(game->Quit(), 0);
}

TEST_F(RenameWindowEndToEnd, TheReconnectWindowSitsInTheMiddleOfTheScreen) {
  StorePreference("isFirstSign", "false");
  StartGame();
  RegisterAndReachTheWorld();
  ASSERT_EQ(realm->Stop(SIGKILL) & 0x7f, SIGKILL);
  // Fifteen seconds without a word from the realm bring the window up.
  bool shown = false;
  for (int i = 0; i < 40 && !shown; ++i) {
    Advance(0.5);
    shown = Shown("ResourceManger(Clone)/Canvas/ReconnctWindow");
  }
  ASSERT_TRUE(shown) << Scene();
  const fs::path shots = fs::path(VELMORA_BINARY_DIR) / "screenshots";
  fs::create_directories(shots);
  const fs::path shot = shots / "reconnect-window.png";
  ASSERT_EQ(game->Do(R"({"cmd":"screenshot","file":)" + Quote(shot.string()) + "}"), "");
  std::string error;
  const auto frame = engine::gfx::Bitmap::Load(shot, &error);
  ASSERT_TRUE(frame) << error;
  // The 560 x 180 parchment window covers the centre and lies within the frame on every side.
  auto bright = [&](int x, int y) {
    const auto& p = frame->row(y)[x];
    return Luminance(p.r, p.g, p.b) > 0.3;
  };
  for (auto [x, y] :
       {std::pair{640, 360}, {640 - 260, 360}, {640 + 260, 360}, {640, 360 - 80}, {640, 360 + 80}})
    EXPECT_TRUE(bright(x, y)) << x << "," << y;
  for (auto [x, y] : {std::pair{640 - 300, 360}, {640 + 300, 360}, {640, 360 - 110}})
    EXPECT_FALSE(bright(x, y)) << x << "," << y;
  EXPECT_EQ(game->Quit(), 0);
}

}  // namespace
}  // namespace velmora_e2e
