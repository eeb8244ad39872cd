// Vendors, the bag's fullness and the location drop lists as the realm decides them: the realm's
// own prices and currencies, refusals that change nothing, owned ids apart from template ids.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <set>
#include <string>

#include "protocol/Json.h"
#include "realm/game/GameModule.h"
#include "realm/game/Trade.h"
#include "realm/testkit/RealmHarness.h"

namespace {

using realm::game::test::RealmHarness;
using realm::game::test::Reply;
using Items = std::vector<velmora::Ptr<velmora::Item>>;

// Start kit: 150 gold, 10 crystals, 24 bag cells holding 10 items (two stacks of throwing knives
// 2201, 12 and 9), three worn items (sword 1002, chest 1501, sandals 1801).
// Alice's first explored cells hold Harrowgate, the first castle (its quartermaster, vendor 1,
// and its arena armoury, vendor 2).
class Trade : public testing::Test {
 protected:
  // The member alice holds the session token from signing in, not the account name. The realm must
  // be running before anyone can sign in, so it is declared ahead of the token.
  Trade() : alice(realm.SignIn("alice")) {}
  // The cell is added on the realm's own loop, where the game state is used, and it stays explored
  // for the rest of the test.
  void Discover(int x, int y) {
    realm.OnLoop([x, y](realm::game::GameModule& game) {
      game.heroes().AddExplored("alice", {{x, y}});
    });
  }
  std::string As(const std::string& path) { return path + RealmHarness::Auth(alice, "alice"); }
  // A reply that is not a list of items gives an empty list, so the failure shows up in the
  // caller's own checks.
  Items Inventory() {
    auto list = velmora::DecodeList<velmora::Item>(realm.Get(As("/invent/getInvent")).body);
    return list ? *list : Items{};
  }
  // Returns the first match only, or null when there is none. Worn items are in the list too, but
  // for a template with several stacks, such as 2201, the others need a loop.
  static velmora::Ptr<velmora::Item> Of(const Items& items, std::int64_t templateId) {
    for (const auto& it : items)
      if (it->base_item_id == templateId) return it;
    return nullptr;
  }
  // The callback writes into a local by reference, which relies on OnLoop returning only after the
  // callback has run. The result stays -1, -1 when there is no such hero.
  std::pair<int, int> Money() {
    std::pair<int, int> out{-1, -1};
    realm.OnLoop([&out](realm::game::GameModule& game) {
      if (const auto h = game.heroes().Hero("alice")) out = {h->gold, h->crystals};
    });
    return out;
  }
  // The session has already opened the query string, so further parameters are joined with an
  // ampersand.
  Reply Trade_(bool buy, const std::string& body) {
    return realm.Post(As("/vendor/buyItems") + (buy ? "&buy=true" : "&buy=false"), body);
  }
  // A purchase names a template, so both ids are the template's and the cell is -1. Used for a
  // sale, the same body names no item the hero owns.
  static std::string Offer(std::int64_t templateId, int price = 0) {
    velmora::Item it;
    it.id = templateId;
    it.base_item_id = templateId;
    it.buy_price = price;
    it.inventorycell = -1;
    return velmora::Encode(it);
  }
  // The raw reply is compared as text, so a change to a listed item's count, cell or order would
  // show.
  std::string Snapshot() { return realm.Get(As("/invent/getInvent")).body; }
  bool Full(const std::string& path) { return realm.Get(As(path)).body == "true"; }

  RealmHarness realm;
  std::string alice;
};

TEST_F(Trade, BuyingTakesTheRealmsPriceAndPutsTheItemInTheFirstFreeCell) {
  const Reply r = Trade_(true, Offer(1301, /*the client's price is ignored*/ 0));
  ASSERT_EQ(r.status, 200) << r.body;
  // The hood costs 15 although the body said 0: 150 - 15 leaves 135 gold.
  EXPECT_EQ(Money(), std::make_pair(150 - 15, 10));
  const Items all = Inventory();
  int hoods = 0;
  for (const auto& it : all) hoods += it->base_item_id == 1301;
  EXPECT_EQ(hoods, 2) << "the start kit's hood and the bought one";
  // The new item is expected last in the list. The kit's ten bag items take cells 0 to 9, and worn
  // items take none, so the first free cell is 10.
  const velmora::Ptr<velmora::Item> bought = all.back();
  ASSERT_NE(bought, nullptr);
  EXPECT_EQ(bought->base_item_id, 1301);
  EXPECT_EQ(bought->inventorycell, 10);
  EXPECT_FALSE(bought->equipped);
  // A crystal price is paid in crystals.
  ASSERT_EQ(Trade_(true, Offer(2002)).status, 409);  // 35 crystals, the hero has 10
  // The refused crystal purchase must leave both currencies as the hood left them.
  EXPECT_EQ(Money(), std::make_pair(135, 10));
}

TEST_F(Trade, APieceThatStacksTopsUpItsStackUntilTheStackIsFull) {
  // Minor Healing Draught 3001: 15 gold, ten to a stack.
  ASSERT_EQ(Trade_(true, Offer(3001)).status, 200);
  ASSERT_EQ(Trade_(true, Offer(3001)).status, 200);
  int stacks = 0, count = 0;
  for (const auto& it : Inventory())
    if (it->base_item_id == 3001) ++stacks, count += it->count;
  EXPECT_EQ(stacks, 1) << "the second draught joins the first";
  EXPECT_EQ(count, 2);
  EXPECT_EQ(Money(), std::make_pair(150 - 30, 10));
  // A full stack takes no more: the next draught starts a stack of its own.
  realm.OnLoop([](realm::game::GameModule& game) {
    // The count is set directly in the table. At this point there is one stack of 3001, so exactly
    // that one becomes full.
    sqlite3_exec(game.db(), "UPDATE game_items SET count = 10 WHERE template_id = 3001", nullptr,
                 nullptr, nullptr);
  });
  ASSERT_EQ(Trade_(true, Offer(3001)).status, 200);
  // The counts are gathered in a multiset because it does not matter which stack is listed first.
  std::multiset<int> counts;
  for (const auto& it : Inventory())
    if (it->base_item_id == 3001) counts.insert(it->count);
  EXPECT_EQ(counts, (std::multiset<int>{1, 10}));
}

TEST_F(Trade, RefusedPurchasesAnswerWithTheirCodeAndChangeNothing) {
  struct Case {
    const char* what;
    std::string query, body;
    int status;
    const char* code;
  };
  // An empty body stands for the worn sword, whose owned id is known only once the realm runs. A
  // null code means that only the status is checked. Template 2201 exists and is even in the bag,
  // but no vendor sells it, so it gets the same answer as an unknown template. The hero does own a
  // hood of template 1301, yet selling by that number is refused, because a sale goes by the owned
  // id.
  const Case cases[] = {
      {"gold short", "&buy=true", Offer(1303), 409, "NOT_ENOUGH_GOLD"},
      {"crystals short", "&buy=true", Offer(2002), 409, "NOT_ENOUGH_CRYSTALS"},
      {"no such template", "&buy=true", Offer(987654), 404, "not_for_sale"},
      {"a template no vendor sells", "&buy=true", Offer(2201), 404, "not_for_sale"},
      {"selling a worn item", "&buy=false", "", 409, "worn"},
      {"selling what is not owned", "&buy=false", Offer(1301), 403, "not_your_item"},
      {"body not JSON", "&buy=true", "{not json", 400, "bad_body"},
      {"body a list", "&buy=true", "[1,2]", 400, "bad_body"},
      {"body nested too deep", "&buy=true", std::string(5000, '[') + std::string(5000, ']'), 400,
       nullptr},
      {"buy not a bool", "&buy=maybe", Offer(1301), 400, nullptr},
      {"buy missing", "", Offer(1301), 400, nullptr},
  };
  const Items start = Inventory();
  velmora::Item worn = *Of(start, 1002);
  for (const auto& c : cases) {
    // The state is taken afresh for each row, so a row that changes something fails under its own
    // name.
    const std::string before = Snapshot();
    const auto money = Money();
    const std::string body = c.body.empty() ? velmora::Encode(worn) : c.body;
    const Reply r = realm.Post(As("/vendor/buyItems") + c.query, body);
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.body;
    if (c.code) {
      EXPECT_NE(r.body.find(c.code), std::string::npos) << c.what << ": " << r.body;
    }
    EXPECT_EQ(Snapshot(), before) << c.what;
    EXPECT_EQ(Money(), money) << c.what;
  }
}

TEST_F(Trade, OnlyTheVendorsOfDiscoveredCastlesAndStallsSell) {
  struct Case {
    const char* what;
    int discoverX, discoverY;  // a cell explored before the purchase (0, 0: none)
    std::int64_t templateId;
    int status;  // 409: a vendor the hero knows sells it, but the money is short
  };
  // The rows build on each other: discovered cells stay known and money stays spent. Reach is
  // decided before money. The circlet 1304 gets 403 while no known vendor sells it, and with the
  // same purse it gets 409 as soon as vendor 4 is found.
  const Case cases[] = {
      {"Harrowgate's quartermaster", 0, 0, 1001, 200},
      {"Harrowgate's arena armoury", 0, 0, 1104, 409},
      {"a circlet only Saltmere's outfitter sells", 0, 0, 1304, 403},
      {"a charm only Saltmere's trading post sells", 0, 0, 1401, 403},
      {"the same charm once Tinker's Wagon (vendor 3) is found", -10, -1, 1401, 200},
      {"the circlet still: vendor 3 does not sell it", 0, 0, 1304, 403},
      {"the circlet once Smuggler's Cove (vendor 4) is found", 23, -5, 1304, 409},
  };
  for (const auto& c : cases) {
    if (c.discoverX != 0 || c.discoverY != 0) Discover(c.discoverX, c.discoverY);
    const std::string before = Snapshot();
    const auto money = Money();
    const Reply r = Trade_(true, Offer(c.templateId));
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.body;
    // Only a completed purchase may touch the bag or the purse; both kinds of refusal must leave
    // them alone.
    if (c.status != 200) {
      EXPECT_EQ(Snapshot(), before) << c.what;
      EXPECT_EQ(Money(), money) << c.what;
    }
    if (c.status == 403) {
      EXPECT_NE(r.body.find("vendor_out_of_reach"), std::string::npos) << c.what << r.body;
    }
  }
}

TEST(TradeVendorsKnown, CastlesOfferTheirArmouryStallsTheirOwnVendor) {
  // The content is built by hand, so this rule is checked without a running realm. Vendors 1, 2
  // and 3 exist but sell nothing, since only their ids matter here.
  realm::game::Content content;
  content.vendors[1] = {};
  content.vendors[2] = {};
  content.vendors[3] = {};
  realm::game::Tile castle, stall, off, hunt;
  castle.type = 0, castle.x = 1, castle.y = 1, castle.vendorId = 1;
  stall.type = 1, stall.x = 2, stall.y = 2, stall.vendorId = 3;
  off.type = 1, off.x = 3, off.y = 3, off.vendorId = 2, off.enabled = false;
  hunt.type = 2, hunt.x = 4, hunt.y = 4;
  content.tiles = {castle, stall, off, hunt};
  using Cells = std::vector<realm::game::Cell>;
  // The castle's tile names vendor 1 alone, so vendor 2 in the result comes with the castle
  // itself. The only tile that names vendor 2 is the switched-off stall, which is not among these
  // cells.
  EXPECT_EQ(realm::game::VendorsKnown(content, Cells{{1, 1}}), (std::vector<int>{1, 2}));
  EXPECT_EQ(realm::game::VendorsKnown(content, Cells{{2, 2}}), (std::vector<int>{3}));
  // A disabled stall, a tile without a vendor and a cell with no tile each add nothing.
  EXPECT_TRUE(realm::game::VendorsKnown(content, Cells{{3, 3}, {4, 4}, {9, 9}}).empty());
}

TEST_F(Trade, AFullBagRefusesAPurchaseAndIsReportedFull) {
  EXPECT_FALSE(Full("/invent/isInventoryFull"));
  // Split single knives off the two stacks into every free cell: 14 cells.
  for (int cell = 10; cell < 24; ++cell) {
    const Items items = Inventory();
    velmora::Ptr<velmora::Item> stack;
    for (const auto& it : items)
      if (it->base_item_id == 2201 && it->count > 1) stack = it;
    ASSERT_NE(stack, nullptr);
    // The copy keeps the stack's own id; the new cell and the count of 1 are what ask for a split
    // instead of a move.
    velmora::Item knife = *stack;
    knife.inventorycell = cell;
    knife.count = 1;
    ASSERT_EQ(realm.Post(As("/invent/updatePosition"), velmora::Encode(knife)).status, 200)
        << "cell " << cell;
  }
  EXPECT_TRUE(Full("/invent/isInventoryFull"));
  const std::string before = Snapshot();
  const Reply r = Trade_(true, Offer(1301));
  // The purse holds 150 and the hood costs 15, so the refusal can only be about room. The text is
  // matched exactly, including its two spaces.
  EXPECT_EQ(r.status, 409) << r.body;
  EXPECT_NE(r.body.find("Inventory  is full. Free up inventory and try again."), std::string::npos);
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(Money(), std::make_pair(150, 10));
}

TEST_F(Trade, SellingPaysTheSellPricePerPieceAndFreesTheCell) {
  // This list is kept so that the second sale can send the very same item, whose id the hero no
  // longer owns.
  const Items start = Inventory();
  ASSERT_EQ(Trade_(false, velmora::Encode(*Of(start, 1201))).status, 200);  // buckler, 6
  EXPECT_EQ(Money(), std::make_pair(156, 10));
  EXPECT_EQ(Of(Inventory(), 1201), nullptr);
  EXPECT_FALSE(Full("/invent/isInventoryFull"));
  // Selling the same item twice pays once.
  EXPECT_EQ(Trade_(false, velmora::Encode(*Of(start, 1201))).status, 403);
  EXPECT_EQ(Money(), std::make_pair(156, 10));
}

TEST_F(Trade, OwnedItemsNeverShareAnIdWithATemplate) {
  // The purchase body carries 1001 as its id, so the bought item is the one most likely to end up
  // with a template's number. It has to receive an id of its own.
  ASSERT_EQ(Trade_(true, Offer(1001)).status, 200);
  std::set<std::int64_t> templates;
  realm.OnLoop([&templates](realm::game::GameModule& game) {
    for (const auto& [id, t] : game.content().items) templates.insert(id);
  });
  // Without any templates the loop below would pass without checking anything.
  ASSERT_FALSE(templates.empty());
  for (const auto& it : Inventory()) EXPECT_FALSE(templates.contains(it->id)) << it->id;
}

TEST_F(Trade, ALocationsDropListKeepsTheMonstersAndTheTablesOrder) {
  // Mire Heart (14): monster 3 then the boss 101.
  const Reply r = realm.Get(As("/drop/getLocationDrop") + "&locationId=14");
  ASSERT_EQ(r.status, 200) << r.body;
  // The order is read from the raw text. The quotes belong to the search, so a 3 inside another
  // number is not mistaken for the key.
  EXPECT_LT(r.body.find("\"3\""), r.body.find("\"101\"")) << r.body;
  auto map = velmora::DecodeAs<velmora::Map<velmora::List<velmora::Ptr<velmora::Drop>>>>(r.body);
  ASSERT_TRUE(map);
  realm::game::Monster monster;
  // The monster is copied out on the loop and compared afterwards without touching the game's
  // content again.
  realm.OnLoop(
      [&monster](realm::game::GameModule& game) { monster = game.content().monsters.at(3); });
  ASSERT_FALSE(monster.drops.empty());
  const auto* drops = map->Find("3");
  ASSERT_NE(drops, nullptr);
  ASSERT_TRUE(*drops);
  ASSERT_EQ((*drops)->size(), monster.drops.size());
  // Drops are paired by position, so a reordered list fails even with the same entries. The table
  // stores a chance as a fraction: 0.25 there has to arrive as 25.
  for (std::size_t i = 0; i < monster.drops.size(); ++i) {
    const auto& d = (**drops)[i];
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(static_cast<int>(d->type), monster.drops[i].type) << i;
    EXPECT_DOUBLE_EQ(d->drop_chance, monster.drops[i].chance * 100) << "percent on the wire";
    EXPECT_EQ(d->max_count, monster.drops[i].max);
    EXPECT_EQ(d->npc_id, 3);
    // Drops that name no item are skipped. For the others the picture carries the template's id,
    // unlike an owned item.
    if (monster.drops[i].item) {
      ASSERT_NE(d->item, nullptr);
      EXPECT_EQ(d->item->id, monster.drops[i].item) << "a drop's item shows its template picture";
    }
  }
  struct Case {
    std::string query;
    int status;
  };
  // A well-formed number that matches no location gives 404, while a value that is not a number
  // and a missing one both give 400.
  for (const Case& c :
       {Case{"&locationId=424242", 404}, Case{"&locationId=x", 400}, Case{"", 400}}) {
    const Reply bad = realm.Get(As("/drop/getLocationDrop") + c.query);
    EXPECT_EQ(bad.status, c.status) << c.query << " " << bad.body;
  }
}

}  // namespace
