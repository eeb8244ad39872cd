// The vendor, the item window and the drop list end to end, headless through the driver against
// a spawned velmora-realm. A new hero walks into Harrowgate and opens its vendor from the castle:
// buys a helmet with gold (the pushed gold shows on the counter), is refused a shield it cannot
// pay for and, with the bag full, a hood; sells the helmet back from the inventory, opens the
// window of its worn sword (no Sell button, no red requirement) and of gauntlets that ask more
// strength than it has (the strength row turns red). On the map it opens the drop list of a
// hunting ground: one panel per monster, tiles in the server's order, a tap on an item shows it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "GameProcess.h"
#include "RealmAddresses.h"
#include "WorldWalk.h"
#include "protocol/Json.h"
#include "realm/testkit/HttpClient.h"
#include "realm/testkit/RealmProcess.h"
#include "realm/testkit/TempDir.h"

namespace velmora_e2e {
namespace {

namespace fs = std::filesystem;
using realm::testkit::RealmProcess;

constexpr const char* kEmail = "tamsin@example.org";
constexpr const char* kPassword = "tamsin-secret-4";
const std::string kGoods = "Canvas/Panel/Goods/Grid/";
const std::string kBag = "Canvas/Panel/PlayerUI/Bag/ViewportInventory/Grid/";
const std::string kWorn = "Canvas/Panel/PlayerUI/Equipments/EquipGrid/";
const std::string kWindow = "Canvas/ItemInfoWindow/";

// Replaces the first `from` after `after` in a content file; false when either is missing.
bool Edit(const fs::path& file, const std::string& after, const std::string& from,
          const std::string& to) {
  std::ifstream in(file);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  const auto anchor = text.find(after);
  const auto at = anchor == std::string::npos ? anchor : text.find(from, anchor);
  if (at == std::string::npos) return false;
  text.replace(at, from.size(), to);
  std::ofstream(file) << text;
  return true;
}

// The realm's own content with two changes: a bag of 11 cells (the start kit fills ten, so one
// purchase fills it) and Rat Warrens holding monster 2 before monster 1 (ids against the order).
fs::path TestRealm(const fs::path& dataDir) {
  const fs::path content = dataDir / "game";
  fs::create_directories(content);
  for (const auto& f : fs::directory_iterator(fs::path(VELMORA_SOURCE_DIR) / "realm" / "data"))
    if (f.path().extension() == ".json") fs::copy_file(f.path(), content / f.path().filename());
  if (!Edit(content / "heroes.json", "\"start\"", "\"inventorySize\": 24",
            "\"inventorySize\": 11") ||
      !Edit(content / "world.json", "\"Rat Warrens\"", "\"monsters\": [\n        1\n      ]",
            "\"monsters\": [2, 1]"))
    ADD_FAILURE() << "the realm's content has changed shape; adapt the test's edits";
  return dataDir;
}

// The tiles a monster's panel shows, in its table's order: item ids and "Consumable N".
std::vector<std::string> TilesOf(const fs::path& content, int monsterId) {
  std::ifstream in(content / "monsters.json");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  rapidjson::Document d;
  d.Parse(text.c_str());
  std::vector<std::string> out;
  if (!d.IsObject()) return out;
  for (const auto& m : d["monsters"].GetArray()) {
    if (m["id"].GetInt() != monsterId) continue;
    for (const auto& drop : m["drops"].GetArray()) {
      const std::string type = drop["type"].GetString();
      if (type == "ITEM") out.push_back(std::to_string(drop["item"].GetInt()));
      if (type == "CONSUMABLES")
        out.push_back("Consumable " + std::to_string(drop["consumable"].GetInt()));
    }
  }
  return out;
}

class VendorEndToEnd : public ::testing::Test {
 protected:
  std::vector<std::string> Settings() const {
    std::vector<std::string> s = RealmAddresses(*realm_);
    s.push_back("cacheDir=" + (tmp.path() / "cache").string());
    return s;
  }
  static rapidjson::Document Find(GameProcess& game, const std::string& path) {
    return game.Call(R"({"cmd":"find","path":")" + path + R"("})");
  }
  static bool IsShown(GameProcess& game, const std::string& path) {
    auto d = Find(game, path);
    return d["ok"].GetBool() && d["result"].IsArray() && !d["result"].Empty() &&
           d["result"][0]["activeInHierarchy"].GetBool();
  }
  static bool Shown(GameProcess& game, const std::string& path) {
    return game.StepUntil([&] { return IsShown(game, path); }, 3000);
  }
  static bool Hidden(GameProcess& game, const std::string& path) {
    return game.Exists(path) && !IsShown(game, path);
  }
  static std::string Text(GameProcess& game, const std::string& path) {
    auto d = game.Call(R"({"cmd":"text","path":")" + path + R"("})");
    return d["ok"].GetBool() ? d["result"].GetString()
                             : "(" + std::string(d["error"].GetString()) + ")";
  }
  static std::string CaptionColour(GameProcess& game, const std::string& row) {
    auto d = game.Call(R"({"cmd":"get","path":")" + kWindow + "Requirements/" + row +
                       R"(","component":"Text","field":"color"})");
    if (!d["ok"].GetBool()) return "(" + std::string(d["error"].GetString()) + ")";
    return d["result"].IsString() ? d["result"].GetString() : "(not a text)";
  }
  static std::string Logs(GameProcess& game) {
    auto d = game.Call(R"({"cmd":"logs"})");
    std::string out;
    if (d["ok"].GetBool() && d["result"].IsArray())
      for (const auto& l : d["result"].GetArray())
        if (std::string(l["text"].GetString()).find("PING") == std::string::npos)
          out += std::string("\n") + l["text"].GetString();
    return out;
  }
  static rapidjson::Document State(GameProcess& game) { return game.Call(R"({"cmd":"state"})"); }
  static int Gold(GameProcess& game) {
    auto d = State(game);
    const auto& c = d["result"]["character"];
    return c.IsObject() ? c["goldCount"].GetInt() : -1;
  }
  // Ids of the hero's items of this template, from the cached list.
  static std::vector<int> IdsOf(GameProcess& game, int templateId) {
    std::vector<int> out;
    auto d = State(game);
    const auto& items = d["result"]["inventory"];
    if (items.IsArray())
      for (const auto& it : items.GetArray())
        if (it["base_item_id"].GetInt() == templateId) out.push_back(it["id"].GetInt());
    return out;
  }
  // How many pieces of this template the hero holds, over all its stacks.
  static int CountOf(GameProcess& game, int templateId) {
    int count = 0;
    auto d = State(game);
    const auto& items = d["result"]["inventory"];
    if (items.IsArray())
      for (const auto& it : items.GetArray())
        if (it["base_item_id"].GetInt() == templateId) count += it["count"].GetInt();
    return count;
  }
  // The path of the vendor's view of this template, or "".
  static std::string Offer(GameProcess& game, int templateId) {
    for (int cell = 0; cell < 32; ++cell) {
      const std::string path = kGoods + std::to_string(cell) + "/" + std::to_string(templateId);
      if (game.Exists(path)) return path;
    }
    return "";
  }
  static void Reveal(GameProcess& game, int x, int y) {
    SCOPED_TRACE("reveal " + std::to_string(x) + "," + std::to_string(y));
    ASSERT_EQ(game.Do(TapCell(x, y)), "");
    ASSERT_TRUE(Shown(game, "Canvas/OpenTileWindow"));
    ASSERT_EQ(game.Do(Click("Canvas/OpenTileWindow/Explore")), "");
  }
  // Past the double-click time, so the next click on the same view is a single click again.
  static void Pause(GameProcess& game) { game.Do(R"({"cmd":"step","frames":40})"); }
  void Screenshot(GameProcess& game, const std::string& name) {
    const fs::path shots = fs::path(VELMORA_BINARY_DIR) / "screenshots";
    fs::create_directories(shots);
    game.Do(R"({"cmd":"screenshot","file":")" + (shots / name).string() + R"("})");
  }
  // A new hero on the world map, its rename window put off.
  static void Arrive(GameProcess& game) {
    ASSERT_EQ(RegisterAndSignIn(game, kEmail, kPassword), "");
    ASSERT_TRUE(game.ReachesScene("World"));
    ASSERT_TRUE(Shown(game, "Canvas/RenameWindow"));
    ASSERT_EQ(game.Do(Click("Canvas/RenameWindow/Later")), "");
    ASSERT_TRUE(game.StepUntil([&] { return Gold(game) >= 0; }));
  }

  realm::testkit::TempDir tmp;
  std::unique_ptr<RealmProcess> realm_ =
      std::make_unique<RealmProcess>(TestRealm(tmp.path() / "realm"));
  fs::path data = tmp.path() / "game";
};

TEST_F(VendorEndToEnd, BuysAtTheCastlesVendorIsRefusedSellsAndReadsTheItemWindow) {
  GameProcess game(data, Settings());
  Arrive(game);
  ASSERT_EQ(Gold(game), 150);

  // Into Harrowgate (-5, -2) and on to its vendor.
  ASSERT_TRUE(WalkTo(game, -5, -2));
  ASSERT_TRUE(Shown(game, "Canvas/LoadLocationButton"));
  ASSERT_EQ(game.Do(Click("Canvas/LoadLocationButton")), "");
  ASSERT_TRUE(game.ReachesScene("Castle"));
  ASSERT_EQ(game.Do(Click("Canvas/Vendor")), "");
  ASSERT_TRUE(game.ReachesScene("Vendor"));
  ASSERT_TRUE(game.StepUntil([&] { return !Offer(game, 1302).empty(); }, 3000));
  ASSERT_TRUE(game.StepUntil([&] { return Hidden(game, "Canvas/LoadingWindow"); }));
  EXPECT_EQ(Text(game, "Canvas/Panel/Shop/Gold/Amount"), "150");
  Screenshot(game, "vendor.png");

  // By keyboard: Tab past the ten filters to the first of the goods, Enter shows it, Escape
  // closes the window.
  for (int i = 0; i < 11; ++i) ASSERT_EQ(game.Do(R"({"cmd":"key","key":"Tab"})"), "");
  ASSERT_EQ(game.Do(R"({"cmd":"key","key":"Enter"})"), "");
  ASSERT_TRUE(IsShown(game, kWindow));
  EXPECT_EQ(Text(game, kWindow + "Name"), "Ashwood Cudgel");
  ASSERT_EQ(game.Do(R"({"cmd":"key","key":"Escape"})"), "");
  EXPECT_FALSE(IsShown(game, kWindow));
  Pause(game);

  // The copper cap: a tap shows it with its price; Buy takes 40 gold on the realm.
  const std::string cap = Offer(game, 1302);
  ASSERT_EQ(game.Do(Click(cap)), "");
  ASSERT_TRUE(IsShown(game, kWindow));
  EXPECT_EQ(Text(game, kWindow + "Name"), "Copper Cap");
  EXPECT_EQ(Text(game, kWindow + "Price"), "Buy: 40");
  EXPECT_EQ(Text(game, kWindow + "Type"), "MEDIUM HELMET");
  Screenshot(game, "item-window.png");
  ASSERT_EQ(game.Do(Click(kWindow + "Buy")), "");
  EXPECT_FALSE(IsShown(game, kWindow)) << "Buy closes the window";
  ASSERT_TRUE(game.StepUntil([&] { return Gold(game) == 110; }, 3000)) << Gold(game) << Logs(game);
  ASSERT_TRUE(game.StepUntil([&] { return Text(game, "Canvas/Panel/Shop/Gold/Amount") == "110"; }));

  // The kite shield costs 130: refused on the spot, nothing asked of the realm.
  Pause(game);
  ASSERT_EQ(game.Do(Click("Canvas/Panel/Goods/FilterShields")), "");
  const std::string shield = Offer(game, 1202);
  ASSERT_FALSE(shield.empty());
  EXPECT_TRUE(Offer(game, 1302).empty()) << "the filter shows shields only";
  ASSERT_EQ(game.Do(Click(shield)), "");
  ASSERT_EQ(game.Do(Click(kWindow + "Buy")), "");
  ASSERT_TRUE(Shown(game, "Canvas/SystemMsgWindow"));
  EXPECT_EQ(Text(game, "Canvas/SystemMsgWindow/Text"), "Not enough gold.");
  game.Do(R"({"cmd":"step","frames":30})");
  ASSERT_EQ(game.Do(Click("Canvas/SystemMsgWindow")), "");
  game.StepUntil([&] { return Gold(game) != 110; }, 15);  // a short while for a wrong answer
  EXPECT_EQ(Gold(game), 110);

  // The eleventh bag cell holds the cap: the realm answers that the bag is full.
  Pause(game);
  ASSERT_EQ(game.Do(Click("Canvas/Panel/Goods/FilterAll")), "");
  const std::string hood = Offer(game, 1301);
  ASSERT_FALSE(hood.empty());
  ASSERT_EQ(game.Do(Click(hood)), "");
  ASSERT_EQ(game.Do(Click(kWindow + "Buy")), "");
  ASSERT_TRUE(Shown(game, "Canvas/SystemMsgWindow"));
  ASSERT_TRUE(game.StepUntil([&] {
    return Text(game, "Canvas/SystemMsgWindow/Text") ==
           "Inventory  is full. Free up inventory and try again.";
  }));
  EXPECT_EQ(Gold(game), 110);

  // Back to the castle and into the inventory: the cap sells for 10.
  ASSERT_EQ(game.Do(Click("Canvas/Back")), "");
  ASSERT_TRUE(game.ReachesScene("Castle"));
  ASSERT_EQ(game.Do(Click("Canvas/Inventory")), "");
  ASSERT_TRUE(game.ReachesScene("Inventory"));
  ASSERT_TRUE(game.StepUntil([&] { return IdsOf(game, 1302).size() == 1; }));
  const int capId = IdsOf(game, 1302)[0];
  const std::string capView = kBag + "10/" + std::to_string(capId);
  ASSERT_TRUE(game.StepUntil([&] { return game.Exists(capView); }));
  ASSERT_TRUE(game.StepUntil([&] { return Hidden(game, "Canvas/LoadingWindow"); }));
  EXPECT_EQ(Text(game, "Canvas/Panel/Money/Gold/Amount"), "110");
  Screenshot(game, "inventory-after-purchase.png");
  ASSERT_EQ(game.Do(Click(capView)), "");
  EXPECT_EQ(Text(game, kWindow + "Price"), "Sell: 10");
  ASSERT_TRUE(IsShown(game, kWindow + "Sell"));
  ASSERT_EQ(game.Do(Click(kWindow + "Sell")), "");
  ASSERT_TRUE(game.StepUntil([&] { return Gold(game) == 120; }, 3000)) << Gold(game);
  EXPECT_TRUE(IdsOf(game, 1302).empty());
  EXPECT_FALSE(game.Exists(capView));
  ASSERT_TRUE(
      game.StepUntil([&] { return Text(game, "Canvas/Panel/Money/Gold/Amount") == "120"; }));

  // The worn sword: no Sell button, every requirement met.
  Pause(game);
  const std::vector<int> swords = IdsOf(game, 1002);
  ASSERT_EQ(swords.size(), 1u);
  ASSERT_EQ(game.Do(Click(kWorn + "RightHandCell/" + std::to_string(swords[0]))), "");
  ASSERT_TRUE(IsShown(game, kWindow));
  EXPECT_EQ(Text(game, kWindow + "Name"), "Brinecut Shortsword");
  EXPECT_FALSE(IsShown(game, kWindow + "Sell")) << "worn items are not sold";
  EXPECT_EQ(CaptionColour(game, "ReqStrength").substr(0, 7), "#FFFFFF");
  ASSERT_EQ(game.Do(Click(kWindow + "Close")), "");

  // The ironbound gauntlets ask 7 strength of a hero with 5: only that row turns red.
  const std::vector<int> gauntlets = IdsOf(game, 1903);
  ASSERT_EQ(gauntlets.size(), 1u);
  ASSERT_EQ(game.Do(Click(kBag + "9/" + std::to_string(gauntlets[0]))), "");
  ASSERT_TRUE(IsShown(game, kWindow));
  EXPECT_EQ(Text(game, kWindow + "Requirements/ReqStrength/Box/Value"), "7");
  EXPECT_EQ(CaptionColour(game, "ReqStrength").substr(0, 7), "#D03A2E");
  EXPECT_EQ(CaptionColour(game, "ReqAgility").substr(0, 7), "#FFFFFF");
  Screenshot(game, "item-window-requirements.png");
  // They sell for 11, which leaves two bag cells free.
  ASSERT_EQ(game.Do(Click(kWindow + "Sell")), "");
  ASSERT_TRUE(game.StepUntil([&] { return Gold(game) == 131; })) << Gold(game);

  // Back at the vendor, two healing draughts (15 gold each) from the Potions filter: the second
  // joins the first in one stack.
  ASSERT_EQ(game.Do(Click("Canvas/Back")), "");
  ASSERT_TRUE(game.ReachesScene("Castle"));
  ASSERT_EQ(game.Do(Click("Canvas/Vendor")), "");
  ASSERT_TRUE(game.ReachesScene("Vendor"));
  ASSERT_TRUE(game.StepUntil([&] { return !Offer(game, 1302).empty(); }));
  ASSERT_TRUE(game.StepUntil([&] { return Hidden(game, "Canvas/LoadingWindow"); }));
  ASSERT_EQ(game.Do(Click("Canvas/Panel/Goods/FilterPotions")), "");
  EXPECT_TRUE(Offer(game, 1302).empty()) << "the filter shows potions only";
  for (const int gold : {116, 101}) {
    Pause(game);
    const std::string draught = Offer(game, 3001);
    ASSERT_FALSE(draught.empty());
    ASSERT_EQ(game.Do(Click(draught)), "");
    ASSERT_TRUE(IsShown(game, kWindow));
    EXPECT_EQ(Text(game, kWindow + "Name"), "Minor Healing Draught");
    ASSERT_EQ(game.Do(Click(kWindow + "Buy")), "");
    ASSERT_TRUE(game.StepUntil([&] { return Gold(game) == gold; })) << Gold(game) << Logs(game);
  }
  ASSERT_TRUE(game.StepUntil([&] { return IdsOf(game, 3001).size() == 1; }));
  EXPECT_EQ(CountOf(game, 3001), 2);
  EXPECT_EQ(game.Quit(), 0);
}

TEST_F(VendorEndToEnd, AHuntingGroundsDropListFollowsTheServersOrder) {
  GameProcess game(data, Settings());
  Arrive(game);
  // Rat Warrens (-1, -4) lies three cells of fog east of the start.
  ASSERT_EQ(game.Do(TapCell(-3, -4)), "");
  ASSERT_TRUE(Shown(game, "Canvas/OpenTileWindow"));
  ASSERT_EQ(game.Do(Click("Canvas/OpenTileWindow/Explore")), "");
  Reveal(game, -2, -4);
  Reveal(game, -1, -4);
  ASSERT_TRUE(WalkTo(game, -1, -4));
  ASSERT_TRUE(Shown(game, "Canvas/LoadLocationButton"));
  ASSERT_EQ(game.Do(Click("Canvas/LoadLocationButton")), "");
  ASSERT_TRUE(Shown(game, "Canvas/LocationInfoWindow"));
  Screenshot(game, "location-window.png");
  ASSERT_EQ(game.Do(Click("Canvas/LocationInfoWindow/Drops")), "");
  const std::string list = "Canvas/LocationInfoWindow/DropList/Content/";
  ASSERT_TRUE(game.StepUntil([&] { return game.Exists(list + "1"); }, 3000));

  // One panel per monster in the location's order (2 before 1), tiles in each table's order.
  auto names = [&](const std::string& path) {
    std::vector<std::string> out;
    auto tree = game.Call(R"({"cmd":"tree","path":")" + path + R"("})");
    if (tree["ok"].GetBool() && tree["result"].HasMember("children"))
      for (const auto& child : tree["result"]["children"].GetArray())
        out.push_back(child["name"].GetString());
    return out;
  };
  EXPECT_EQ(names("Canvas/LocationInfoWindow/DropList/Content"),
            (std::vector<std::string>{"2", "1"}));
  const fs::path content = tmp.path() / "realm" / "game";
  const std::vector<std::string> second = TilesOf(content, 2);
  ASSERT_EQ(second, (std::vector<std::string>{"1003", "Consumable 3", "1205"}));
  EXPECT_EQ(names(list + "2/Tiles"), second);
  EXPECT_EQ(names(list + "1/Tiles"), TilesOf(content, 1));
  EXPECT_NE(Text(game, list + "2/Money/Chance"), "") << "the money drop's chance";
  Screenshot(game, "location-drops.png");

  // A tap on an item tile shows the item.
  ASSERT_EQ(game.Do(Click(list + "2/Tiles/1003")), "");
  ASSERT_TRUE(IsShown(game, "Canvas/ItemInfoWindow"));
  EXPECT_EQ(Text(game, "Canvas/ItemInfoWindow/Name"), "Thornleaf Dagger");
  EXPECT_EQ(Text(game, "Canvas/ItemInfoWindow/Type"), "RIGHT HAND KNIFE");
  ASSERT_EQ(game.Do(Click("Canvas/ItemInfoWindow/Close")), "");
  // Closed, the list's panels go; opened again, they are built anew.
  ASSERT_EQ(game.Do(Click("Canvas/LocationInfoWindow/DropList/Close")), "");
  game.Do(R"({"cmd":"step","frames":2})");
  EXPECT_FALSE(game.Exists(list + "1"));
  EXPECT_EQ(game.Quit(), 0);
}

}  // namespace
}  // namespace velmora_e2e
