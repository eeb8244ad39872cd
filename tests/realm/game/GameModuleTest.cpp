/*
 * Drives the game's HTTP operations through a realm run by the test harness and checks statuses,
 * error codes and what is stored afterwards. Most tests sign in, put the session token and account
 * into the query, send a request and then read the state back with a second request, so a refusal
 * is also shown to have changed nothing. Replies are decoded with the protocol's own decoders,
 * except where the raw JSON form is the point. The harness also supplies the id tokens and a clock
 * that tests can set, which is how expiry is reached without waiting.
 */
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <random>
#include <string>

#include "TempFolder.h"
#include "protocol/Json.h"
#include "protocol/Operations.h"
#include "realm/testkit/RealmHarness.h"

using namespace realm::game;
using namespace velmora::protocol;
using realm::game::test::RealmHarness;
using realm::game::test::Reply;

namespace {

// Gives an empty string for a body that is not JSON, is not an object or has no text under
// "error". The object check has to come before HasMember, which rapidjson allows on objects only;
// successful replies are often lists.
std::string ErrorCode(const Reply& r) {
  rapidjson::Document d;
  d.Parse(r.body.c_str());
  return !d.HasParseError() && d.IsObject() && d.HasMember("error") && d["error"].IsString()
             ? d["error"].GetString()
             : "";
}

class GameModuleTest : public testing::Test {
 protected:
  // Signing in here gives each test a live session for alice. A test that signs alice in again
  // makes this token stale.
  GameModuleTest() : alice(realm.SignIn("alice")) {}

  // Auth already opens the query string, so the extra part must begin with "&".
  std::string As(const std::string& path, const std::string& extra = "") {
    return path + RealmHarness::Auth(alice, "alice") + extra;
  }
  // A status other than 200 is recorded as a failure, but the caller still gets a list, empty if
  // the body cannot be decoded. Callers that need items must check for that themselves.
  std::vector<velmora::Ptr<velmora::Item>> Inventory() {
    const Reply r = realm.Get(As("/invent/getInvent"));
    EXPECT_EQ(r.status, 200) << r.body;
    auto list = velmora::DecodeList<velmora::Item>(r.body);
    return list ? *list : std::vector<velmora::Ptr<velmora::Item>>{};
  }
  // Returns an empty item instead of null when nothing matches, because callers dereference the
  // result at once; the failure is already recorded by then.
  velmora::Ptr<velmora::Item> Find(std::int64_t templateId) {
    for (auto& it : Inventory())
      if (it->base_item_id == templateId) return it;
    ADD_FAILURE() << "no item of template " << templateId;
    return std::make_shared<velmora::Item>();
  }

  // The harness must be declared before the token, since the constructor signs in through it to
  // fill the token.
  RealmHarness realm;
  std::string alice;
};

// A valid value of each kind, for calling every operation.
std::string Sample(ValueKind kind) {
  // There is no default branch, so a compiler that warns about unhandled enumerators can point
  // here when a new kind is added. Without its own case it would fall through to the empty string
  // below.
  switch (kind) {
    case ValueKind::Text:
      return "x";
    case ValueKind::Int32:
    case ValueKind::Int64:
      return "1";
    case ValueKind::Bool:
      return "True";
    case ValueKind::BattleType:
      return "ONE_TO_ONE";
    case ValueKind::ArenaLeague:
      return "GOLD";
    case ValueKind::EventKind:
      return "DAILY";
    case ValueKind::EventType:
      return "QUEST";
    case ValueKind::DropType:
      return "GOLD";
  }
  return "";
}

}  // namespace

TEST_F(GameModuleTest, ExchangeGivesAFreshSessionTokenThatReplacesTheLastOne) {
  EXPECT_EQ(alice.size(), 64u);
  EXPECT_TRUE(std::all_of(alice.begin(), alice.end(), [](char c) { return std::isxdigit(c); }));
  const std::string second = realm.SignIn("alice");
  EXPECT_NE(second, alice);
  // The second sign-in ends the first session at once: the old token gets 401 while the new one
  // works for the same account.
  EXPECT_EQ(realm.Get(As("/invent/getInvent")).status, 401);
  EXPECT_EQ(realm.Get("/invent/getInvent" + RealmHarness::Auth(second, "alice")).status, 200);
}

TEST_F(GameModuleTest, ExchangeAnswersWithTheStatusAsAnInteger) {
  const auto token = realm.idTokens().Issue("carol", "", "social");
  const Reply r = realm.Get("/Authorization/fbverification?token=" + token + "&language=English");
  rapidjson::Document d;
  d.Parse(r.body.c_str());
  ASSERT_TRUE(d.IsObject()) << r.body;
  // The type is asserted before GetInt, which rapidjson allows only on an integer. A status sent
  // as a name would stop the test here.
  ASSERT_TRUE(d["status"].IsInt()) << r.body;
  EXPECT_EQ(d["status"].GetInt(), 0);
}

TEST_F(GameModuleTest, ExchangeRefusesForgedExpiredAndForeignTokens) {
  const auto valid = realm.idTokens().Issue("mallory", "", "password");
  // A changed signature byte (not the last character, whose low bits are only padding).
  std::string forged = valid;
  // The reference points into the forged copy, so the valid token stays intact for the expiry
  // check. Swapping A for B and anything else for A makes sure the character really changes.
  char& c = forged[forged.size() - 10];
  c = c == 'A' ? 'B' : 'A';
  // Signed by another realm's key.
  const velmora_test::TempFolder otherDir;
  realm::Clock otherClock;
  const std::string foreign =
      realm::IdTokens(otherDir.path(), otherClock).Issue("mallory", "", "password");

  // A refused exchange still answers HTTP 200 and carries the refusal in the body, so both are
  // checked; the HTTP status alone would look like success.
  const auto refused = [&](const std::string& token) {
    const Reply r = realm.Get("/Authorization/fbverification?token=" + token + "&language=English");
    const auto msg = velmora::DecodeAuthorization(r.body);
    return r.status == 200 && msg && msg->status == velmora::Code::ERROR;
  };
  EXPECT_TRUE(refused(forged));
  EXPECT_TRUE(refused(foreign));
  EXPECT_TRUE(refused("not-a-jwt"));
  // The clock moves last. Set earlier, it would age the other tokens too, and their refusals would
  // no longer prove anything about the signature. The token checked next is otherwise valid, so
  // its age is the only reason left.
  realm.clock().Set(realm.clock().now() + std::chrono::hours(2));
  EXPECT_TRUE(refused(valid));
  // A request without a token is a malformed request and gets 400, unlike a bad token, which gets
  // 200 with an error inside.
  EXPECT_EQ(realm.Get("/Authorization/fbverification?language=English").status, 400);
}

TEST_F(GameModuleTest, OperationsRefuseATokenThatIsNotTheAccounts) {
  // Bob signs in so that his account exists with a session of its own. The refusals below are then
  // about alice's token not being his, not about an unknown account.
  realm.SignIn("bob");
  for (const std::string& target :
       {"/invent/getInvent" + RealmHarness::Auth(alice, "bob"),
        "/world/getTiles" + RealmHarness::Auth(alice, "bob"),
        "/world/getTiles" + RealmHarness::Auth(alice, ""),
        "/world/getTiles" + RealmHarness::Auth("", "alice"), std::string("/world/getTiles"),
        "/battle/getArenaTop" + RealmHarness::Auth(alice, "bob") + "&league=GOLD"}) {
    const Reply r = realm.Get(target);
    EXPECT_EQ(r.status, 401) << target << " " << r.body;
    EXPECT_EQ(ErrorCode(r), "bad_session") << target;
  }
}

TEST_F(GameModuleTest, EveryCatalogueOperationIsRoutedAndAnswersWithoutCrashing) {
  // The calls share one hero and run in catalogue order, so earlier ones may change what later
  // ones find. That is why the check accepts a range of statuses instead of one per operation.
  for (const Operation& op : Operations()) {
    std::string target = std::string(op.path) + RealmHarness::Auth(alice, "alice");
    for (const auto& q : op.query) target += "&" + std::string(q.key) + "=" + Sample(q.kind);
    const Reply r = op.method == Method::Get ? realm.Get(target) : realm.Post(target, "{}");
    // The code tells an unrouted path from a routed operation that did not find its object: both
    // may be 404, but only the first may say "not_found".
    EXPECT_NE(ErrorCode(r), "not_found") << op.name;
    EXPECT_TRUE(r.status == 200 || r.status == 400 || r.status == 403 || r.status == 404 ||
                r.status == 409 || r.status == 501)
        << op.name << " answered " << r.status << " " << r.body;
    // An operation that is not available has to say so and name itself in the body.
    if (r.status == 501) {
      EXPECT_NE(r.body.find("not available yet"), std::string::npos) << r.body;
      EXPECT_NE(r.body.find(std::string(op.name)), std::string::npos) << r.body;
    }
  }
}

TEST_F(GameModuleTest, MalformedParametersAndUnknownPathsAreRefusedWithJsonErrors) {
  struct Case {
    std::string target;
    int status;
  };
  // A value that cannot be read as its type gives 400, and a readable one that matches nothing
  // gives 404: tile 424242 is a fine number without a tile, while the 20-digit one does not fit
  // into 64 bits.
  const Case cases[] = {
      {As("/world/getTile"), 400},
      {As("/world/getTile", "&tile=abc"), 400},
      {As("/world/getTile", "&tile=99999999999999999999"), 400},
      {As("/world/getTile", "&tile=424242"), 404},
      {As("/vendor/getItems", "&vendorId=1.5"), 400},
      {As("/vendor/getItems", "&vendorId=9"), 404},
      {As("/battle/getArenaTop", "&league=DIAMOND"), 400},
      {As("/battle/getArenaTop", "&league=3"), 400},  // enumerations travel by name
      {As("/no/such/operation"), 404},
  };
  for (const auto& c : cases) {
    const Reply r = realm.Get(c.target);
    EXPECT_EQ(r.status, c.status) << c.target << " " << r.body;
    // An error status is not enough; the body must also be JSON with a code that a client can act
    // on.
    EXPECT_FALSE(ErrorCode(r).empty()) << c.target << " " << r.body;
  }
}

TEST_F(GameModuleTest, NewHeroOwnsTheStartKitWithWornItemsOutsideTheBag) {
  const auto items = Inventory();
  ASSERT_FALSE(items.empty());
  int worn = 0;
  for (const auto& it : items) {
    // The sign of the cell has to agree with the flag: worn items have a negative cell and take no
    // room in the bag, the others have a cell from 0 up.
    if (it->equipped) {
      ++worn;
      EXPECT_LT(it->inventorycell, 0) << it->id;
    } else {
      EXPECT_GE(it->inventorycell, 0) << it->id;
    }
    EXPECT_NE(it->base_item_id, 0);
  }
  EXPECT_GT(worn, 0);
}

TEST_F(GameModuleTest, InventoryMovesStayWithinTheOwnersBag) {
  const std::string bob = realm.SignIn("bob");
  const Reply bobs = realm.Get("/invent/getInvent" + RealmHarness::Auth(bob, "bob"));
  const auto bobItems = velmora::DecodeList<velmora::Item>(bobs.body);
  ASSERT_TRUE(bobItems && !bobItems->empty());
  // This copies the item itself, not the shared pointer, so the decoded list keeps bob's original
  // cell for the comparison at the end.
  auto stolen = *bobItems->front();
  stolen.inventorycell = 3;
  // Cell and flag form a valid request on their own, so ownership is the only reason for the 403.
  stolen.equipped = false;

  auto hood = *Find(1301);
  auto moved = hood;
  moved.inventorycell = 20;
  auto outside = hood;
  outside.inventorycell = 999;
  struct Case {
    const char* what;
    std::string body;
    int status;
  };
  const Case cases[] = {
      {"another account's item", velmora::Encode(stolen), 403},
      {"a cell beyond the bag", velmora::Encode(outside), 400},
      {"a body that is no item", "[1,2", 400},
      {"an empty body", "", 400},
      {"a move inside the bag", velmora::Encode(moved), 200},
  };
  for (const auto& c : cases) {
    const Reply r = realm.Post(As("/invent/updatePosition"), c.body);
    EXPECT_EQ(r.status, c.status) << c.what << " " << r.body;
  }
  // Read back from the realm, since a status of 200 alone would not show that the move was stored.
  EXPECT_EQ(Find(1301)->inventorycell, 20);
  // Bob's item did not move and cannot be deleted by alice.
  EXPECT_EQ(realm.Post(As("/invent/deleteItem"), velmora::Encode(stolen)).status, 403);
  const auto after = velmora::DecodeList<velmora::Item>(
      realm.Get("/invent/getInvent" + RealmHarness::Auth(bob, "bob")).body);
  ASSERT_TRUE(after);
  // Bob's list is fetched again with his own token and compared with the first one, so a request
  // that answered 403 but still moved or deleted the item would be noticed.
  EXPECT_EQ(after->front()->inventorycell, bobItems->front()->inventorycell);
  EXPECT_EQ(after->size(), bobItems->size());
}

TEST_F(GameModuleTest, EquippingAnswersTheNewListAndDeletingRemovesTheItem) {
  auto staff = *Find(1101);
  staff.equipped = true;
  // Wearing an item means sending the flag together with a negative cell, the same pairing the
  // start kit has.
  staff.inventorycell = -1;
  const Reply r = realm.Post(As("/invent/updatePosition"), velmora::Encode(staff));
  ASSERT_EQ(r.status, 200) << r.body;
  const auto list = velmora::DecodeList<velmora::Item>(r.body);
  ASSERT_TRUE(list);
  for (const auto& it : *list) {
    if (it->base_item_id == 1101) {
      EXPECT_TRUE(it->equipped);
    }
    // The request named only the staff, yet the item worn before has to come off in the same step.
    // The reply carries the whole list so that a client can see both changes.
    if (it->base_item_id == 1002) {
      EXPECT_FALSE(it->equipped);  // the sword left the hand
    }
  }
  // Counted after the equipping and right before the deletion, so the difference of one belongs to
  // the deletion alone.
  const auto before = Inventory().size();
  const Reply del = realm.Post(As("/invent/deleteItem"), velmora::Encode(*Find(1401)));
  EXPECT_EQ(del.status, 200) << del.body;
  EXPECT_EQ(Inventory().size(), before - 1);
}

TEST_F(GameModuleTest, VendorStockOffersTemplatesOutsideAnyCell) {
  const Reply r = realm.Get(As("/vendor/getItems", "&vendorId=1"));
  ASSERT_EQ(r.status, 200) << r.body;
  const auto list = velmora::DecodeList<velmora::Item>(r.body);
  ASSERT_TRUE(list && !list->empty());
  for (const auto& it : *list) {
    EXPECT_EQ(it->id, it->base_item_id);  // the shop shows pictures by id
    EXPECT_LT(it->inventorycell, 0);
    // If an item sold for more than it costs, buying and selling it again would create gold.
    EXPECT_GE(it->buy_price, it->sell_price);
  }
}

TEST_F(GameModuleTest, WorldTilesTravelWithTheirTypeAsAnInteger) {
  const Reply all = realm.Get(As("/world/getTiles"));
  ASSERT_EQ(all.status, 200);
  const auto tiles = velmora::DecodeList<velmora::WorldTileInfo>(all.body);
  ASSERT_TRUE(tiles && tiles->size() > 4);
  // The raw text is searched because a decoded tile would not show whether the type was sent as a
  // number or a name.
  EXPECT_NE(all.body.find("\"type\":0"), std::string::npos);
  const Reply one = realm.Get(As("/world/getTile", "&tile=1"));
  ASSERT_EQ(one.status, 200) << one.body;
  const auto tile = velmora::Decode<velmora::WorldTileInfo>(one.body);
  ASSERT_TRUE(tile && tile->position);
  EXPECT_EQ(tile->type, velmora::LocationType::CASTLE);
  EXPECT_EQ(tile->vendorId, 1);
}

TEST_F(GameModuleTest, ExploredCellsGrowFromTheirEdgeAndRefuseJumpsAndCellsOffTheMap) {
  // Keeps the order in which the realm lists the cells; the comparisons below depend on it.
  const auto cells = [&] {
    rapidjson::Document d;
    d.Parse(realm.Get(As("/world/getTilesFog")).body.c_str());
    std::vector<std::pair<int, int>> out;
    for (const auto& c : d.GetArray()) out.emplace_back(c["x"].GetInt(), c["y"].GetInt());
    return out;
  };
  // A new hero has explored the 5 x 5 square around the start cell (-6, -4).
  const auto start = cells();
  // The square covers x from -8 to -4 and y from -6 to -2.
  ASSERT_EQ(start.size(), 25u);
  // Cell (-3, -4) touches the explored edge at (-4, -4), but (-2, -4) touches only the cell before
  // it in the same list. Cells accepted earlier in a report therefore count as explored for the
  // later ones.
  EXPECT_EQ(realm.Post(As("/world/updateTiles"), R"([{"x":-3,"y":-4,"z":0},{"x":-2,"y":-4,"z":0}])")
                .status,
            200);
  // A later report that lacks earlier cells forgets nothing.
  EXPECT_EQ(realm.Post(As("/world/updateTiles"), R"([{"x":-1,"y":-4,"z":0}])").status, 200);
  const auto after = cells();
  // Two cells from the first report and one from the second make 25 + 3 = 28, and the newest one
  // stands last.
  EXPECT_EQ(after.size(), start.size() + 3);
  EXPECT_EQ(after.back(), std::make_pair(-1, -4));
  // Order matters here. Cell (-1, -3) is reachable alone but is refused along with the jump. Had
  // it been stored, (0, -3) in the next row would have a straight neighbour and be accepted
  // instead of answering 409.
  const std::pair<const char*, int> hostile[] = {
      {R"([{"x":5000,"y":0,"z":0}])", 400},
      {R"([{"x":"5","y":0}])", 400},
      {R"([{"x":-1,"y":-3,"z":0},{"x":20,"y":20,"z":0}])", 409},  // a jump refuses the whole list
      {R"([{"x":0,"y":-3,"z":0}])", 409},                         // only a diagonal neighbour
      {R"([{"x":2147483647,"y":-2147483648}])", 400},
      {R"([[1,2]])", 400},
      {"{", 400},
      {"{}", 400},
      {"", 400}};
  for (const auto& [bad, status] : hostile) {
    const Reply r = realm.Post(As("/world/updateTiles"), bad);
    EXPECT_EQ(r.status, status) << bad;
    EXPECT_NE(r.body.find("\"message\""), std::string::npos) << r.body;
  }
  // Compares the full list and its order, so a refused report that stored even part of its cells
  // would fail here.
  EXPECT_EQ(cells(), after);
}

TEST_F(GameModuleTest, PositionReportsNeedAnExploredCellOfTheMap) {
  // The start cell is explored from the beginning, so this report needs no exploring first.
  EXPECT_EQ(realm.Post(As("/clan/updatePosition"), R"({"id":0,"x":-6,"y":-4})").status, 200);
  // A cell on the map that is not yet explored gives 409, since the same report could succeed
  // later; a cell off the map or a body of the wrong shape gives 400.
  const std::pair<const char*, int> hostile[] = {
      {R"({"id":0,"x":20,"y":20})", 409},  // not explored
      {R"({"id":0,"x":-900,"y":0})", 400},
      {R"({"x":"-6","y":-4})", 400},
      {R"({"y":-4})", 400},
      {"[]", 400},
      {"null", 400},
      {"", 400}};
  for (const auto& [bad, status] : hostile) {
    const Reply r = realm.Post(As("/clan/updatePosition"), bad);
    EXPECT_EQ(r.status, status) << bad;
    EXPECT_NE(r.body.find("\"message\""), std::string::npos) << r.body;
  }
  // The body is one that was accepted above, so the 401 comes from pairing alice's token with
  // bob's account.
  EXPECT_EQ(
      realm.Post("/clan/updatePosition" + RealmHarness::Auth(alice, "bob"), R"({"x":-6,"y":-4})")
          .status,
      401);
}

TEST_F(GameModuleTest, ATileOfAnUnknownOrMalformedIdIsRefused) {
  EXPECT_EQ(realm.Get(As("/world/getTile", "&tile=999999")).status, 404);
  EXPECT_EQ(realm.Get(As("/world/getTile", "&tile=ten")).status, 400);
  EXPECT_EQ(realm.Get(As("/world/getTile", "&tile=99999999999999999999")).status, 400);
  EXPECT_EQ(realm.Get(As("/world/getTile")).status, 400);
}

TEST_F(GameModuleTest, AdminMailNeedsTheKeyAndAnExistingHero) {
  const std::string letter =
      R"({"accountId":"alice","title":"Tithe","message":"For you.","rewards":[{"type":"GOLD","count":5}]})";
  // The same letter is sent twice, first without the key and then with it, so the key is the only
  // difference between 401 and 200.
  EXPECT_EQ(realm.Post("/realm-admin/mail", letter).status, 401);
  const Reply ok = realm.Post("/realm-admin/mail", letter, RealmHarness::kAdminKey);
  EXPECT_EQ(ok.status, 200) << ok.body;
  EXPECT_NE(ok.body.find("\"id\""), std::string::npos);
  // Mail does not create a hero: an account without one is answered with 404 even when the key is
  // right.
  EXPECT_EQ(realm
                .Post("/realm-admin/mail", R"({"accountId":"nobody","title":"a","message":"b"})",
                      RealmHarness::kAdminKey)
                .status,
            404);
  // Key and account are both good here, so the 400 is about the reward, which has to be checked
  // before the letter is accepted.
  EXPECT_EQ(
      realm
          .Post(
              "/realm-admin/mail",
              R"({"accountId":"alice","title":"a","message":"b","rewards":[{"type":"ITEM","item":5}]})",
              RealmHarness::kAdminKey)
          .status,
      400);
}
