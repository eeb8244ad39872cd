// Choosing the hero's name: the rules of a name, uniqueness, and refusals the rename window can
// show as they are.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>

#include "protocol/Json.h"
#include "realm/game/HeroNames.h"
#include "realm/testkit/RealmHarness.h"

using realm::game::HeroNames;
using realm::game::RenameStatus;
using realm::game::test::RealmHarness;
using realm::game::test::Reply;
using realm::game::test::WsClient;

namespace {

TEST(HeroNames, ANameHasThreeToSixteenLettersDigitsAndSingleSeparators) {
  struct Case {
    std::string name;
    RenameStatus expected;
  };
  // Some literals are split because a \x escape takes in as many hex digits as follow: without the
  // break, the letter e after \xa9 would become part of the escape. Length counts characters, not
  // bytes, so 16 Cyrillic letters in 32 bytes still pass. The names with bad characters are 4 to
  // 14 bytes long, so length cannot be what refuses them. The overlong case is a space, U+0020,
  // written in two bytes.
  const Case cases[] = {
      {"Ana", RenameStatus::Renamed},
      {"Sir Galahad-2_x", RenameStatus::Renamed},
      {"\xd0\x90\xd0\xbd\xd0\xbd\xd0\xb0", RenameStatus::Renamed},  // Cyrillic "Anna"
      {"Ren\xc3\xa9"
       "e",
       RenameStatus::Renamed},                      // "Renée"
      {"ABCDEFGHIJKLMNOP", RenameStatus::Renamed},  // 16
      {"\xd0\x90\xd0\x91\xd0\x92\xd0\x93\xd0\x94\xd0\x95\xd0\x96\xd0\x97"
       "\xd0\x98\xd0\x99\xd0\x9a\xd0\x9b\xd0\x9c\xd0\x9d\xd0\x9e\xd0\x9f",
       RenameStatus::Renamed},  // 16 letters of 2 bytes each
      {"", RenameStatus::BadLength},
      {"Al", RenameStatus::BadLength},
      {"ABCDEFGHIJKLMNOPQ", RenameStatus::BadLength},  // 17
      {"1Ana", RenameStatus::BadCharacters},
      {" Ana", RenameStatus::BadCharacters},
      {"Ana ", RenameStatus::BadCharacters},
      {"An  a", RenameStatus::BadCharacters},
      {"An-_a", RenameStatus::BadCharacters},
      {"<b>Ana</b>", RenameStatus::BadCharacters},
      {"Ana\nBob", RenameStatus::BadCharacters},
      {"Ana\xc3", RenameStatus::BadCharacters},  // cut UTF-8
      {"An\xc0\xa0"
       "a",
       RenameStatus::BadCharacters},                  // overlong
      {"Ana\xc3\x97x", RenameStatus::BadCharacters},  // multiplication sign
      {"Robert'); DROP", RenameStatus::BadCharacters},
  };
  for (const Case& c : cases) EXPECT_EQ(HeroNames::Check(c.name), c.expected) << c.name;
}

class RenameTest : public testing::Test {
 protected:
  RenameTest() : alice(realm.SignIn("alice")), bob(realm.SignIn("bob")) {}

  // The name goes into the URL as it is, so callers percent-encode it. Token, account and body are
  // separate arguments so that a test can make them disagree.
  Reply Rename(const std::string& token, const std::string& account, const std::string& name,
               const std::string& body) {
    return realm.Post("/character/rename" + RealmHarness::Auth(token, account) + "&name=" + name,
                      body);
  }
  // Reads the name as a client would see it, from the answer to a fresh AUTH. Signing in replaces
  // the account's open session, so a test that still needs a live socket must not call this in
  // between. Nullopt stands for a hero without a name; when the answer itself is unusable, a test
  // failure is recorded as well.
  std::optional<std::string> NameOf(const std::string& token, const std::string& account) {
    WsClient ws(realm.port());
    ws.Send(R"({"command":"AUTH","code":"SUCCESS","id":")" + account + R"(","token":")" + token +
            "\"}");
    const auto text = ws.Read();
    if (!text) {
      ADD_FAILURE() << "no AUTH answer";
      return std::nullopt;
    }
    rapidjson::Document d;
    d.Parse(text->c_str());
    if (!d.IsObject() || !d.HasMember("character") || !d["character"].IsObject()) {
      ADD_FAILURE() << *text;
      return std::nullopt;
    }
    const auto& c = d["character"];
    // An unset name is left out of the message instead of being sent as null.
    if (!c.HasMember("name") || !c["name"].IsString()) return std::nullopt;
    return std::string(c["name"].GetString());
  }

  // Must stay declared before the tokens: members are initialised in this order, and the
  // constructor signs in through the realm.
  RealmHarness realm;
  std::string alice, bob;
};

TEST_F(RenameTest, ANewHeroHasNoNameUntilOneIsChosenAndThenPushesIt) {
  EXPECT_FALSE(NameOf(alice, "alice"));
  // Opened after the first NameOf, whose own session this one replaces, and read to the end before
  // the next NameOf closes it.
  WsClient live(realm.port());
  live.Send(R"({"command":"AUTH","code":"SUCCESS","id":"alice","token":")" + alice + "\"}");
  ASSERT_TRUE(live.Read());

  const Reply r = Rename(alice, "alice", "Sir%20Ana", "alice");
  ASSERT_EQ(r.status, 200) << r.body;
  const auto answer = velmora::Decode<velmora::ResponseBase>(r.body);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->code, velmora::Code::SUCCESS);
  // The held character learns the name over the socket.
  const auto pushed = live.Read();
  ASSERT_TRUE(pushed);
  EXPECT_NE(pushed->find(R"("name":"Sir Ana")"), std::string::npos) << *pushed;
  EXPECT_EQ(NameOf(alice, "alice"), "Sir Ana");
  // Choosing one's own name again is no refusal.
  EXPECT_EQ(Rename(alice, "alice", "Sir%20Ana", "alice").status, 200);
}

TEST_F(RenameTest, RefusalsNameTheRuleAndChangeNothing) {
  // Takes the name that the first case below asks for in capitals, which shows that uniqueness
  // ignores case.
  ASSERT_EQ(Rename(alice, "alice", "Morgana", "alice").status, 200);
  struct Case {
    std::string name, body;
    int status;
    std::string text;
  };
  // The rows are sent with bob's token and account. %3Cscript%3E decodes to 8 characters, so its
  // length is fine and its characters are at fault. Bobby is an acceptable name, so those two rows
  // fail on the body.
  const Case cases[] = {
      {"MORGANA", "bob", 409, "This name is already taken. Choose another."},
      {"Mo", "bob", 400, "A name has 3 to 16 characters."},
      {"%3Cscript%3E", "bob", 400,
       "A name may hold only letters, digits, and single spaces, '-' or '_' between them, and "
       "must begin with a letter."},
      {"Bobby", "alice", 400, "The body must be your account id."},
      {"Bobby", "", 400, "The body must be your account id."},
  };
  for (const Case& c : cases) {
    const Reply r = Rename(bob, "bob", c.name, c.body);
    EXPECT_EQ(r.status, c.status) << c.name << ": " << r.body;
    // The body reads as the window's ResponseBase as well as the realm's error form.
    const auto base = velmora::Decode<velmora::ResponseBase>(r.body);
    ASSERT_TRUE(base) << r.body;
    EXPECT_EQ(base->code, velmora::Code::ERROR);
    EXPECT_EQ(base->description.value_or(""), c.text) << c.name;
    EXPECT_NE(r.body.find(R"("error":")"), std::string::npos);
  }
  EXPECT_FALSE(NameOf(bob, "bob"));
  EXPECT_EQ(NameOf(alice, "alice"), "Morgana");
  // Without the name parameter or with another player's token nothing happens either.
  EXPECT_EQ(realm.Post("/character/rename" + RealmHarness::Auth(bob, "bob"), "bob").status, 400);
  // Name and body would suit alice's own request; bob's token is the one thing wrong.
  EXPECT_EQ(Rename(bob, "alice", "Bobby", "alice").status, 401);
  EXPECT_EQ(NameOf(alice, "alice"), "Morgana");
}

}  // namespace
