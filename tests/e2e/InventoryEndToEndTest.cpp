// The inventory end to end, headless through the driver against a spawned velmora-realm: a new
// hero opens the inventory from the world, drags an arming sword onto the right hand (the pushed
// hero is stronger), puts on a buckler and then a two-handed axe that sends the buckler back to
// the bag, is refused a ring above its level with the fixed message, splits a stack of knives and
// merges it back, drops a view on nothing (it stays) and discards a hood: kept when the question is
// answered "Keep it", gone for good on "Discard".
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "GameProcess.h"
#include "RealmAddresses.h"
#include "protocol/Json.h"
#include "realm/testkit/HttpClient.h"
#include "realm/testkit/RealmProcess.h"
#include "realm/testkit/TempDir.h"

namespace velmora_e2e {
namespace {

namespace fs = std::filesystem;
using realm::testkit::RealmProcess;

constexpr const char* kEmail = "wren@example.org";
constexpr const char* kPassword = "wren-secret-9";
const std::string kBag = "Canvas/Panel/PlayerUI/Bag/ViewportInventory/Grid/";
const std::string kWorn = "Canvas/Panel/PlayerUI/Equipments/EquipGrid/";

std::string Drag(const std::string& from, const std::string& to) {
  return R"({"cmd":"drag","from":")" + from + R"(","to":")" + to + R"("})";
}

class InventoryEndToEnd : public ::testing::Test {
 protected:
  std::vector<std::string> Settings() const {
    std::vector<std::string> s = RealmAddresses(*realm_);
    s.push_back("cacheDir=" + (tmp.path() / "cache").string());
    return s;
  }
  // Runs frames until `done` holds (realm answers take real time).
  template <class F>
  static bool Until(GameProcess& game, F done, int rounds = 3000) {
    return game.StepUntil(done, rounds);
  }
  static bool Hidden(GameProcess& game, const std::string& path) {
    auto d = game.Call(R"({"cmd":"find","path":")" + path + R"("})");
    return d["ok"].GetBool() && d["result"].IsArray() && !d["result"].Empty() &&
           !d["result"][0]["activeInHierarchy"].GetBool();
  }
  static bool Loaded(GameProcess& game) {
    return Until(game, [&] { return Hidden(game, "Canvas/LoadingWindow"); });
  }
  static std::string Scene(GameProcess& game) {
    auto d = game.Call(R"({"cmd":"scene"})");
    return d["result"].IsString() ? d["result"].GetString() : "";
  }
  static std::string Text(GameProcess& game, const std::string& path) {
    auto d = game.Call(R"({"cmd":"text","path":")" + path + R"("})");
    return d["ok"].GetBool() ? d["result"].GetString() : "";
  }
  // The id of the hero's item of this template (the nth of them), from the cached list.
  static int IdOf(GameProcess& game, int templateId, int nth = 0) {
    auto d = game.Call(R"({"cmd":"state"})");
    const auto& items = d["result"]["inventory"];
    if (!items.IsArray()) return -1;
    for (const auto& it : items.GetArray())
      if (it["base_item_id"].GetInt() == templateId && nth-- == 0) return it["id"].GetInt();
    return -1;
  }
  // The path of the knives' view in bag cell `cell`, or "".
  static std::string KnivesView(GameProcess& game, int cell) {
    for (int nth = 0; nth < 3; ++nth) {
      const int id = IdOf(game, 2201, nth);
      const std::string path = kBag + std::to_string(cell) + "/" + std::to_string(id);
      if (id > 0 && game.Exists(path)) return path;
    }
    return "";
  }
  // The count the knives' view in that cell shows.
  static std::string KnivesIn(GameProcess& game, int cell) {
    const std::string view = KnivesView(game, cell);
    return view.empty() ? "" : Text(game, view + "/Stack/Count");
  }
  static int Strength(GameProcess& game) {
    auto d = game.Call(R"({"cmd":"state"})");
    const auto& c = d["result"]["character"];
    return c.IsObject() && c["Strength"].IsInt() ? c["Strength"].GetInt() : -1;
  }
  void Screenshot(GameProcess& game, const std::string& name) {
    const fs::path shots = fs::path(VELMORA_BINARY_DIR) / "screenshots";
    fs::create_directories(shots);
    game.Do(R"({"cmd":"screenshot","file":")" + (shots / name).string() + R"("})");
  }
  // Leaves for the world and opens the inventory again, so it is built from the server's list.
  static bool Reopen(GameProcess& game) {
    game.Do(Click("Canvas/Back"));
    if (!Until(game, [&] { return Scene(game) == "World"; })) return false;
    game.Do(Click("Canvas/BottomBar/Inventory"));
    return Until(game, [&] { return Scene(game) == "Inventory"; });
  }

  realm::testkit::TempDir tmp;
  std::unique_ptr<RealmProcess> realm_ = std::make_unique<RealmProcess>(tmp.path() / "realm");
  fs::path data = tmp.path() / "game";
};

TEST_F(InventoryEndToEnd, DragsEquipsSplitsMergesAndDiscards) {
  std::string accountId;
  int hood = -1;
  {
    GameProcess game(data, Settings());
    ASSERT_EQ(RegisterAndSignIn(game, kEmail, kPassword), "");
    ASSERT_TRUE(Until(game, [&] { return Scene(game) == "World"; }));
    // World may open before the socket's AUTH reply has brought the hero (and its rename window).
    ASSERT_TRUE(Until(game, [&] { return Strength(game) >= 0; }));
    game.Do(R"({"cmd":"step","frames":2})");
    game.Do(Click("Canvas/RenameWindow/Later"));
    auto state = game.Call(R"({"cmd":"state"})");
    ASSERT_TRUE(state["result"]["character"].IsObject());
    accountId = state["result"]["character"]["accountId"].GetString();
    const int strength = Strength(game);

    // From the world's bottom bar into the inventory; the bag fills from the server.
    ASSERT_EQ(game.Do(Click("Canvas/BottomBar/Inventory")), "");
    ASSERT_TRUE(Until(game, [&] { return Scene(game) == "Inventory"; }));
    ASSERT_TRUE(Until(game, [&] { return IdOf(game, 1009) > 0; }));
    const int sword = IdOf(game, 1009), oldSword = IdOf(game, 1002), buckler = IdOf(game, 1201);
    const int axe = IdOf(game, 1107), ring = IdOf(game, 2001), knives = IdOf(game, 2201);
    hood = IdOf(game, 1301);
    const int charm = IdOf(game, 1401);
    ASSERT_TRUE(Until(game, [&] { return game.Exists(kBag + "4/" + std::to_string(sword)); }));
    ASSERT_TRUE(Loaded(game));
    Screenshot(game, "inventory.png");

    // The arming sword (+2 strength) takes the right hand; the old sword goes to its bag cell.
    ASSERT_EQ(game.Do(Drag(kBag + "4/" + std::to_string(sword), kWorn + "RightHandCell")), "");
    EXPECT_TRUE(game.Exists(kWorn + "RightHandCell/" + std::to_string(sword)));
    EXPECT_TRUE(game.Exists(kBag + "4/" + std::to_string(oldSword)));
    EXPECT_TRUE(Until(game, [&] { return Strength(game) == strength + 2; }))
        << "the pushed hero has the sword's strength: " << Strength(game);

    // A buckler in the left hand, then the two-handed axe onto the sword: both hands show the
    // axe, the buckler and the arming sword are back in the bag.
    ASSERT_EQ(game.Do(Drag(kBag + "0/" + std::to_string(buckler), kWorn + "LeftHandCell")), "");
    EXPECT_TRUE(game.Exists(kWorn + "LeftHandCell/" + std::to_string(buckler)));
    ASSERT_EQ(game.Do(Drag(kBag + "5/" + std::to_string(axe), kWorn + "RightHandCell")), "");
    EXPECT_TRUE(game.Exists(kWorn + "RightHandCell/" + std::to_string(axe)));
    EXPECT_TRUE(game.Exists(kWorn + "LeftHandCell/" + std::to_string(axe)));
    EXPECT_TRUE(game.Exists(kBag + "0/" + std::to_string(buckler)));
    EXPECT_TRUE(game.Exists(kBag + "5/" + std::to_string(sword)));

    // The tin band needs level 2: refused with the fixed message, it stays in the bag.
    ASSERT_EQ(game.Do(Drag(kBag + "6/" + std::to_string(ring), kWorn + "RightRingCell")), "");
    EXPECT_EQ(Text(game, "Canvas/SystemMsgWindow/Text"),
              "Not enough character stats. Check item requirements.");
    EXPECT_TRUE(game.Exists(kBag + "6/" + std::to_string(ring)));
    Screenshot(game, "inventory-refused.png");
    ASSERT_EQ(game.Do(Click("Canvas/SystemMsgWindow")), "");  // a tap closes the message
    ASSERT_TRUE(Hidden(game, "Canvas/SystemMsgWindow"));

    // A drop on nothing leaves the charm where it was.
    ASSERT_EQ(game.Do(Drag(kBag + "2/" + std::to_string(charm), "Canvas/Panel/Title")), "");
    EXPECT_TRUE(game.Exists(kBag + "2/" + std::to_string(charm)));

    // Split 5 of the 12 knives into cell 15, then merge them back.
    ASSERT_EQ(game.Do(Click("Canvas/Panel/PlayerUI/SplitToggle")), "");
    ASSERT_EQ(game.Do(Drag(kBag + "7/" + std::to_string(knives), kBag + "15")), "");
    ASSERT_TRUE(Until(game, [&] { return Text(game, "Canvas/SplitInterface/Heading") != ""; }));
    ASSERT_EQ(game.Do(SetText("Canvas/SplitInterface/RightAmount", "5")), "");
    ASSERT_EQ(game.Do(Click("Canvas/SplitInterface/Done")), "");
    ASSERT_EQ(game.Do(Click("Canvas/Panel/PlayerUI/SplitToggle")), "");
    EXPECT_TRUE(Until(game, [&] { return IdOf(game, 2201, 2) > 0; }))
        << "the realm split the stack";
    ASSERT_TRUE(Reopen(game));
    ASSERT_TRUE(Until(game, [&] { return KnivesIn(game, 15) == "5"; })) << KnivesIn(game, 15);
    EXPECT_EQ(KnivesIn(game, 7), "7");
    ASSERT_TRUE(Loaded(game));
    ASSERT_EQ(game.Do(Drag(KnivesView(game, 15), kBag + "7")), "");
    EXPECT_EQ(KnivesIn(game, 7), "12");
    EXPECT_EQ(KnivesView(game, 15), "") << "the split part is gone from its cell";
    EXPECT_TRUE(Until(game, [&] { return IdOf(game, 2201, 2) < 0; })) << "the realm merged them";

    // The hood on the discard cell: kept on "Keep it" (the screen is built again with it), gone on
    // "Discard".
    const std::string hoodView = kBag + "1/" + std::to_string(hood);
    const std::string trash = "Canvas/Panel/PlayerUI/Trash/TrashCell";
    ASSERT_EQ(game.Do(Drag(hoodView, trash)), "");
    ASSERT_TRUE(Until(game, [&] { return !Hidden(game, "Canvas/DeleteConfirm"); }));
    EXPECT_EQ(Text(game, "Canvas/DeleteConfirm/Question"), "Discard Felt Hood for good?");
    ASSERT_EQ(game.Do(Click("Canvas/DeleteConfirm/Cancel")), "");
    ASSERT_TRUE(Until(game, [&] { return game.Exists(hoodView); }));
    ASSERT_TRUE(Loaded(game));
    EXPECT_GT(IdOf(game, 1301), 0) << "nothing was deleted";
    ASSERT_EQ(game.Do(Drag(hoodView, trash)), "");
    ASSERT_TRUE(Until(game, [&] { return !Hidden(game, "Canvas/DeleteConfirm"); }));
    ASSERT_EQ(game.Do(Click("Canvas/DeleteConfirm/Yes")), "");
    EXPECT_FALSE(game.Exists(hoodView));
    EXPECT_TRUE(Until(game, [&] { return IdOf(game, 1301) < 0; }));
    EXPECT_EQ(game.Quit(), 0);
  }

  // The realm, killed and started again, no longer has the hood; the axe is worn.
  ASSERT_EQ(realm_->Stop(SIGKILL) != 0, true);
  realm_.reset();
  RealmProcess again(tmp.path() / "realm");
  const auto list = velmora::DecodeList<velmora::Item>(
      realm::testkit::Http(again.gamePort(), "GET",
                           "/invent/getInvent" + again.Auth(accountId, kEmail))
          .body);
  ASSERT_TRUE(list);
  bool axeWorn = false;
  for (const auto& it : *list) {
    EXPECT_NE(it->id, hood);
    if (it->base_item_id == 1107) axeWorn = it->equipped;
    if (it->base_item_id == 2201) {
      EXPECT_EQ(it->count, it->inventorycell == 7 ? 12 : 9) << it->inventorycell;
    }
  }
  EXPECT_TRUE(axeWorn);
}

}  // namespace
}  // namespace velmora_e2e
