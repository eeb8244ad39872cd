// JSON from outside that nests without end (150 KB of "[") took the realm down. Every reader of
// request bodies and socket frames now refuses it with a reason, and the realm keeps serving.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>

#include "realm/testkit/RealmHarness.h"

using realm::game::test::RealmHarness;
using realm::game::test::Reply;
using realm::game::test::WsClient;

namespace {

// 153,600 opening brackets and not one closing bracket, so a parser that recursed per level would
// go that deep.
const std::string kDeepList(150 * 1024, '[');
// The same attempt with objects: 20,000 levels of five characters each, 100,000 in all, never
// closed.
const std::string kDeepObject = [] {
  std::string s;
  for (int i = 0; i < 20000; ++i) s += R"({"a":)";
  return s;
}();

// Returns an empty string when the body is not JSON, not an object, or has no string under
// "message". The member is looked up before it is indexed because rapidjson's operator[] requires
// it to exist.
std::string Reason(const Reply& r) {
  rapidjson::Document d;
  d.Parse(r.body.c_str());
  return d.IsObject() && d.HasMember("message") && d["message"].IsString()
             ? d["message"].GetString()
             : "";
}

TEST(HostileJson, DeeplyNestedBodiesAreRefusedWithAReason) {
  RealmHarness realm;
  const std::string alice = realm.SignIn("alice");
  const std::string as = RealmHarness::Auth(alice, "alice");
  struct Route {
    std::string target, adminKey;
  };
  // Player routes carry alice's token in the query and leave the key empty, while the admin route
  // is opened by its key alone. Each request is thus authorised, and the 400 is about the body.
  const Route routes[] = {
      {"/world/updateTiles" + as, ""},
      {"/clan/updatePosition" + as, ""},
      {"/invent/updatePosition" + as, ""},
      {"/invent/deleteItem" + as, ""},
      {"/realm-admin/mail", RealmHarness::kAdminKey},
  };
  const Reply fogBefore = realm.Get("/world/getTilesFog" + as);
  // The wording of the depth limit is checked on one route only; the loop asks the others for
  // status 400 and some reason.
  EXPECT_NE(Reason(realm.Post(routes[0].target, kDeepList)).find("deeper than 256 levels"),
            std::string::npos);
  for (const Route& route : routes) {
    for (const std::string* body : {&kDeepList, &kDeepObject}) {
      const Reply r = realm.Post(route.target, *body, route.adminKey);
      EXPECT_EQ(r.status, 400) << route.target << ": " << r.body;
      EXPECT_FALSE(Reason(r).empty()) << route.target << ": " << r.body;
    }
  }
  // Still serving, and nothing was changed.
  const Reply fog = realm.Get("/world/getTilesFog" + as);
  EXPECT_EQ(fog.status, 200);
  EXPECT_EQ(fog.body, fogBefore.body);
}

TEST(HostileJson, ADeeplyNestedSocketFrameIsDroppedAndTheSessionGoesOn) {
  RealmHarness realm;
  const std::string token = realm.SignIn("alice");
  WsClient ws(realm.port());
  ws.Send(kDeepList);
  ws.Send(kDeepObject);
  ws.Send(R"({"command":"AUTH","code":"SUCCESS","id":"alice","token":")" + token + "\"}");
  // The first frame read must already be the AUTH answer, so the two dropped frames may not
  // produce a reply of their own ahead of it.
  const auto reply = ws.Read();
  ASSERT_TRUE(reply) << "the session ended after the hostile frames";
  EXPECT_NE(reply->find(R"("command":"AUTH")"), std::string::npos) << *reply;
  EXPECT_NE(reply->find(R"("accountId":"alice")"), std::string::npos) << *reply;
  EXPECT_FALSE(ws.closeCode());
}

}  // namespace
