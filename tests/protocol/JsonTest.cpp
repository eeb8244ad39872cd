/*
 * Pins down the JSON form of the game's records: which keys are written, in what order and form,
 * and what the decoder accepts or refuses. Write tests encode a record and inspect the text with
 * rapidjson itself, so a mistake shared by encoder and decoder cannot hide. Read tests decode
 * literal text and look at the fields, or catch the DecodeError and check its message. Round trips
 * encode, decode and encode again, then compare the two texts, which also covers map order.
 */
#include "protocol/Json.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "SampleBattle.h"

namespace velmora {
namespace {

// rapidjson copies strings into the document here, so text may be a temporary. c_str() ends at the
// first NUL byte, which works because the encoder has to write a NUL as an escape.
rapidjson::Document Parse(const std::string& text) {
  rapidjson::Document document;
  document.Parse(text.c_str());
  EXPECT_FALSE(document.HasParseError()) << text;
  return document;
}

// rapidjson keeps members in the order of the text, so the result shows the order in which the
// encoder wrote them.
std::vector<std::string> KeysOf(const rapidjson::Value& object) {
  std::vector<std::string> keys;
  for (const auto& member : object.GetObject()) keys.emplace_back(member.name.GetString());
  return keys;
}

// Other exception types pass through and fail the test. The fixed text for the case without an
// error lets callers check that something was thrown without knowing the message.
std::string MessageOf(const std::function<void()>& decode) {
  try {
    decode();
  } catch (const DecodeError& error) {
    return error.what();
  }
  return "(no error)";
}

TEST(JsonWrite, CharacterWithNullsIgnoredKeepsEveryValueFieldAndDropsOptionals) {
  auto json = Parse(Encode(VelmoraCharacter{}, {.ignoreNulls = true}));
  // These fields are plain values, not optionals, so they are written even at zero or false;
  // ignoreNulls drops just the fields that hold nothing.
  for (const char* key :
       {"avatarId", "lvl", "maxHP", "HP", "Exp", "Points", "online", "reqOnBattle", "isOnBattle",
        "goldCount", "inventorysize", "noAds", "skillsBranch", "chatBan"}) {
    ASSERT_TRUE(json.HasMember(key)) << key;
  }
  EXPECT_EQ(json["lvl"].GetInt(), 0);
  EXPECT_FALSE(json["online"].GetBool());
  EXPECT_STREQ(json["arenaLeague"].GetString(), "NOVICE");
  EXPECT_STREQ(json["Type"].GetString(), "BOT");
  // Nothing was set on the character, so these optionals and pointers are empty and their keys
  // must be missing altogether, not null.
  for (const char* key : {"Id", "accountId", "name", "HPregen", "level", "Strength", "Attack",
                          "Armor", "Renewalskills", "equipmentCharacter", "premium", "partyId",
                          "CharactersSkill", "friends"}) {
    EXPECT_FALSE(json.HasMember(key)) << key;
  }
}

TEST(JsonWrite, NullsAreWrittenAsJsonNullUnlessIgnored) {
  // The same empty record without the option: each key is there and carries null.
  auto json = Parse(Encode(VelmoraCharacter{}));
  ASSERT_TRUE(json.HasMember("Strength"));
  EXPECT_TRUE(json["Strength"].IsNull());
  EXPECT_TRUE(json["name"].IsNull());
  EXPECT_TRUE(json["level"].IsNull());
  EXPECT_TRUE(json["friends"].IsNull());
}

TEST(JsonWrite, FieldsAreWrittenInDeclarationOrderWithTheirWireKeys) {
  auto json = Parse(Encode(ReadinessOfPlayers{true, false}));
  EXPECT_EQ(KeysOf(json), (std::vector<std::string>{"ready", "animationFinished"}));
  auto character = Parse(Encode(VelmoraCharacter{}));
  auto keys = KeysOf(character);
  // Guards the iterator arithmetic below, which reaches 17 keys into the vector.
  ASSERT_GE(keys.size(), 17u);
  // Takes the keys at index 13 to 16. A field inserted earlier in the record shifts this window
  // and fails the test. The two renamed flags inside it must sit at their field's place, under
  // their wire key.
  EXPECT_EQ(std::vector<std::string>(keys.begin() + 13, keys.begin() + 17),
            (std::vector<std::string>{"online", "reqOnBattle", "isOnBattle", "battleId"}));
  EXPECT_EQ(keys.back(), "friends");
}

TEST(JsonWrite, OptionalZeroIsWrittenWhileAnEmptyOptionalIsNot) {
  VelmoraCharacter c;
  // Zero is a value and must not be mistaken for an absent one; Agility, left unset, is the
  // counterpart.
  c.Strength = 0;
  auto json = Parse(Encode(c, {.ignoreNulls = true}));
  ASSERT_TRUE(json.HasMember("Strength"));
  EXPECT_EQ(json["Strength"].GetInt(), 0);
  EXPECT_FALSE(json.HasMember("Agility"));
  auto back = Decode<VelmoraCharacter>(R"({"Strength":0})");
  ASSERT_TRUE(back && back->Strength);
  EXPECT_EQ(*back->Strength, 0);
  EXPECT_FALSE(back->Agility.has_value());
}

TEST(JsonWrite, EachEnumerationFieldTravelsInItsFixedForm) {
  // The form belongs to the field being written: item, skill and battle enumerations travel as
  // names, a tile's type and an authorization status as integers.
  Item item;
  item.itemType = ItemType::HELMET;
  EXPECT_STREQ(Parse(Encode(item))["itemType"].GetString(), "HELMET");

  WorldTileInfo tile;
  tile.type = LocationType::CASTLE;
  auto tileJson = Parse(Encode(tile));
  ASSERT_TRUE(tileJson["type"].IsInt());
  EXPECT_EQ(tileJson["type"].GetInt(), 0);

  AuthorizationMSG auth;
  auth.status = Code::SUCCESS;
  EXPECT_EQ(Parse(Encode(auth))["status"].GetInt(), 0);

  Skill skill;
  skill.aoe = SkillsAOE::ALL;
  // The member is spelled with a capital C but its key is currencyType.
  skill.CurrencyType = CurrencyType::CRYSTAL;
  auto skillJson = Parse(Encode(skill));
  EXPECT_STREQ(skillJson["aoe"].GetString(), "ALL");
  EXPECT_STREQ(skillJson["currencyType"].GetString(), "CRYSTAL");
}

TEST(JsonWrite, PartOfBodyListsInsideMapsAreWrittenAsNames) {
  Battle battle;
  // The map is an optional, so it has to be created before Set can be called on it.
  battle.roundDefense.emplace();
  battle.roundDefense->Set("a", std::vector{PartOfBody::HEAD, PartOfBody::CHEST});
  auto instant = std::make_shared<RoundInstant>();
  instant->hitEnemy.emplace();
  instant->hitEnemy->Set("b", std::vector{PartOfBody::LEGS});
  battle.roundInstant.emplace();
  battle.roundInstant->Set("a", instant);

  auto json = Parse(Encode(battle, {.ignoreNulls = true}));
  const auto& defense = json["roundDefense"]["a"];
  ASSERT_EQ(defense.Size(), 2u);
  EXPECT_STREQ(defense[0].GetString(), "HEAD");
  EXPECT_STREQ(defense[1].GetString(), "CHEST");
  EXPECT_STREQ(json["roundInstant"]["a"]["hitEnemy"]["b"][0].GetString(), "LEGS");
  // battleType was not set above, so this is the default of a new Battle.
  EXPECT_STREQ(json["battleType"].GetString(), "BOSS");
}

TEST(JsonWrite, ChatMessageCarriesAvatarAndLevelAsDigitTextUnlikeCharacter) {
  // The chat message holds as text what the character holds as integers. Giving both the same type
  // would break one of the two wire forms.
  ChatMessage message;
  message.avatarId = "12";
  message.level = "7";
  auto chat = Parse(Encode(message));
  EXPECT_TRUE(chat["avatarId"].IsString());
  EXPECT_TRUE(chat["level"].IsString());
  EXPECT_TRUE(chat["createDate"].IsString());

  VelmoraCharacter c;
  c.avatarId = 12;
  c.lvl = 7;
  auto character = Parse(Encode(c));
  EXPECT_TRUE(character["avatarId"].IsInt());
  EXPECT_TRUE(character["lvl"].IsInt());

  // The decoder does not convert a number to text for such a field; it throws.
  EXPECT_NE(MessageOf([] { Decode<ChatMessage>(R"({"avatarId":12})"); }), "(no error)");
}

TEST(JsonWrite, StringsAreEscapedAndReadBackUnchanged) {
  // The NUL is appended as a separate character because a string built from a plain literal would
  // end there. The length 9 covers the text before it, with \x07 counted as one character.
  for (std::string text : {std::string("say \"hi\" \\ back"), std::string("tab\tline\nreturn\r"),
                           std::string("bell\x07 nul", 9) + '\0' + "end",
                           std::string("Grüße, 日本, 😀"), std::string("</script>")}) {
    ChatMessage message;
    message.message = text;
    std::string json = Encode(message);
    auto document = Parse(json);
    ASSERT_TRUE(document["message"].IsString()) << json;
    // The length is passed along because the text may contain a NUL, at which a plain C string
    // would stop.
    EXPECT_EQ(std::string(document["message"].GetString(), document["message"].GetStringLength()),
              text);
    EXPECT_EQ(Decode<ChatMessage>(json)->message, text);
    // Line breaks in the value are written as escapes, so compact output stays on one line.
    EXPECT_EQ(json.find('\n'), std::string::npos);
  }
  EXPECT_EQ(Decode<ChatMessage>(R"({"message":"\u00e9\ud83d\ude00"})")->message, "é😀");
}

TEST(JsonWrite, ConstructionsGiveTheListedStartingValues) {
  auto position = Parse(Encode(WorldPosition(3, -4)));
  EXPECT_EQ(position["id"].GetInt(), 0);
  EXPECT_EQ(position["x"].GetInt(), 3);
  EXPECT_EQ(position["y"].GetInt(), -4);

  // The two-argument constructor fills salt and encryptedText and leaves secret empty. rewards
  // starts as an empty list, so it is written as [] and not as null.
  auto request = Parse(Encode(RewardReq(AESEncryptedText("aXY=", "Y2lwaGVy"))));
  EXPECT_STREQ(request["encryptedText"]["salt"].GetString(), "aXY=");
  EXPECT_TRUE(request["encryptedText"]["secret"].IsNull());
  EXPECT_STREQ(request["encryptedText"]["encryptedText"].GetString(), "Y2lwaGVy");
  EXPECT_TRUE(request["secret"].IsNull());
  ASSERT_TRUE(request["rewards"].IsArray());
  EXPECT_EQ(request["rewards"].Size(), 0u);

  auto premium = Parse(Encode(PremiumAccountReq(AESEncryptedText("s", "e"), 30)));
  EXPECT_EQ(premium["premiumInDay"].GetInt(), 30);
  EXPECT_STREQ(premium["encryptedText"]["encryptedText"].GetString(), "e");
}

TEST(JsonWrite, IndentedOutputReadsBackToTheSameRecord) {
  Battle battle = sample::MakeBattle();
  std::string compact = Encode(battle);
  std::string indented = Encode(battle, {.indent = true});
  // The indent is two spaces per level, with id as a top-level key.
  EXPECT_NE(indented.find("\n  \"id\": \"battle-7f3a\""), std::string::npos);
  auto back = Decode<Battle>(indented);
  ASSERT_TRUE(back);
  // Comparing encoded texts covers all that is written, including nested records and map order,
  // without an equality operator on the record.
  EXPECT_EQ(Encode(*back), compact);
}

TEST(JsonRead, RenamedKeysFillTheirFieldsAndFieldNamesDoNot) {
  auto renamed = Decode<VelmoraCharacter>(R"({"reqOnBattle":true,"isOnBattle":true})");
  ASSERT_TRUE(renamed);
  EXPECT_TRUE(renamed->isReqOnBattle);
  EXPECT_TRUE(renamed->onBattle);
  // Neither of these keys belongs to the record, so both are skipped as unknown and the flags keep
  // their default of false. Letter case is not the cause, since keys match regardless of it.
  auto byFieldName = Decode<VelmoraCharacter>(R"({"isReqOnBattle":true,"onBattle":true})");
  ASSERT_TRUE(byFieldName);
  EXPECT_FALSE(byFieldName->isReqOnBattle);
  EXPECT_FALSE(byFieldName->onBattle);

  // Here too the wire key differs from the member: finished fills isFinished.
  EXPECT_TRUE(Decode<Battle>(R"({"finished":true})")->isFinished);
  EXPECT_FALSE(Decode<Battle>(R"({"isFinished":true})")->isFinished);

  auto ready = Decode<ReadinessOfPlayers>(R"({"ready":true,"animationFinished":true})");
  EXPECT_TRUE(ready->isReady && ready->isAnimationFinished);
  EXPECT_FALSE(Decode<ReadinessOfPlayers>(R"({"isReady":true})")->isReady);

  auto skill = Decode<Skill>(R"({"branch":2,"currencyType":"CRYSTAL"})");
  EXPECT_EQ(skill->Branch, 2);
  EXPECT_EQ(skill->CurrencyType, CurrencyType::CRYSTAL);
}

TEST(JsonRead, KeysMatchWithoutRegardToLetterCase) {
  // Each key differs from its field's wire form in case alone, such as arenaleague for
  // arenaLeague. Enumeration names in the value are given in their exact form.
  auto c = Decode<VelmoraCharacter>(R"({"id":41,"ACCOUNTID":"u1","hp":9,"arenaleague":"GOLD"})");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->Id, 41);
  EXPECT_EQ(c->accountId, "u1");
  EXPECT_EQ(c->HP, 9);
  EXPECT_EQ(c->arenaLeague, ArenaLeague::GOLD);
}

TEST(JsonRead, EnumerationsAcceptNamesAndIntegersWhateverTheirWrittenForm) {
  struct Case {
    std::string json;
    ItemType itemType;
    LocationType tileType;
  };
  // The same text is decoded as two records: Item takes itemType from it and WorldTileInfo takes
  // type. WEIST is 3, VENDOR is 1 and TWO_HAND is 11, so the numbers must stay tied to these
  // names.
  for (const Case& c :
       {Case{R"({"itemType":"WEIST","type":"VENDOR"})", ItemType::WEIST, LocationType::VENDOR},
        Case{R"({"itemType":3,"type":1})", ItemType::WEIST, LocationType::VENDOR},
        Case{R"({"itemType":11,"type":"NONE"})", ItemType::TWO_HAND, LocationType::NONE}}) {
    EXPECT_EQ(Decode<Item>(c.json)->itemType, c.itemType) << c.json;
    EXPECT_EQ(Decode<WorldTileInfo>(c.json)->type, c.tileType) << c.json;
  }
  // Names and numbers may be mixed within one list; 4 stands for LEGS.
  auto battle = Decode<Battle>(R"({"roundDefense":{"p":["HEAD",4,"BELT"]}})");
  ASSERT_TRUE(battle && battle->roundDefense);
  const auto* parts = battle->roundDefense->Find("p");
  ASSERT_TRUE(parts && *parts);
  EXPECT_EQ(**parts, (std::vector{PartOfBody::HEAD, PartOfBody::LEGS, PartOfBody::BELT}));
}

TEST(JsonRead, UnknownKeysAreIgnoredAndMissingKeysKeepDefaults) {
  // Unknown values are skipped whole, however they are nested, and reading goes on with the next
  // key: both id and inventorycell follow such a value.
  auto item = Decode<Item>(
      R"({"extra":{"deep":[1,{"x":[null]}]},"id":4,"more":"text","inventorycell":-2})");
  ASSERT_TRUE(item);
  EXPECT_EQ(item->id, 4);
  EXPECT_EQ(item->inventorycell, -2);
  EXPECT_EQ(item->count, 0);
  EXPECT_FALSE(item->name.has_value());
  EXPECT_EQ(item->currencyType, CurrencyType::GOLD);

  // A skipped value still counts towards the nesting limit: 100 levels pass, while 100000 must end
  // in an error instead of exhausting the stack.
  std::string nested = std::string(100, '[') + std::string(100, ']');
  EXPECT_EQ(Decode<Item>(R"({"x":)" + nested + R"(,"id":8})")->id, 8);
  std::string hostile = std::string(100000, '[') + std::string(100000, ']');
  std::string message = MessageOf([&] { Decode<Item>(R"({"x":)" + hostile + "}"); });
  EXPECT_NE(message.find("nesting deeper"), std::string::npos) << message;
}

TEST(JsonRead, EmptyTextAndNullDecodeToNoRecord) {
  // Blank text and null both mean that there is no record, which gives a null pointer or an empty
  // optional rather than an exception.
  for (const char* text : {"", "null", "  \n", " null\r\n"}) {
    EXPECT_EQ(Decode<Battle>(text), nullptr) << '"' << text << '"';
    EXPECT_FALSE(DecodeList<Item>(text).has_value()) << '"' << text << '"';
  }
}

TEST(JsonRead, AnswerTypesDecodeListsMapsBooleansAndIntegers) {
  auto items = DecodeList<Item>(R"([{"id":1},null,{"id":3}])");
  ASSERT_TRUE(items);
  ASSERT_EQ(items->size(), 3u);
  EXPECT_EQ((*items)[0]->id, 1);
  // A null element keeps its slot as a null pointer, so the positions of the others do not shift.
  EXPECT_EQ((*items)[1], nullptr);
  EXPECT_EQ((*items)[2]->id, 3);

  auto drops = DecodeAs<Map<List<Ptr<Drop>>>>(R"({"17":[{"id":5,"type":"GOLD"}],"4":null})");
  ASSERT_TRUE(drops);
  ASSERT_EQ(drops->size(), 2u);
  EXPECT_EQ(drops->begin()->first, "17");
  EXPECT_EQ((*drops->begin()->second)[0]->type, DropType::GOLD);
  // The key 4 is present but its list is empty: Find returns a pointer to an optional without a
  // value.
  EXPECT_FALSE(drops->Find("4")->has_value());

  EXPECT_EQ(DecodeAs<List<std::int32_t>>("[3, 1, 2]"), (std::vector<std::int32_t>{3, 1, 2}));

  // Booleans are read without regard to case or surrounding whitespace. Unlike a record, an empty
  // text is an error here, because a bare bool could not express absence.
  for (auto [text, value] : {std::pair{"true", true}, {"False", false}, {" TRUE\n", true}}) {
    EXPECT_EQ(DecodeBool(text), value) << text;
  }
  EXPECT_THROW(DecodeBool("yes"), DecodeError);
  EXPECT_THROW(DecodeBool(""), DecodeError);
  EXPECT_EQ(DecodeInt32(" 250\n"), 250);
  EXPECT_EQ(DecodeInt32("-7"), -7);
  // This is 2^53 + 1, which a double cannot hold, so it would come back changed if the value
  // passed through one.
  EXPECT_EQ(DecodeInt64("9007199254740993"), 9007199254740993LL);
  // In turn: nothing at all, trailing characters, a fraction, a value beyond 32 bits, and a number
  // in quotes.
  for (const char* bad : {"", "12x", "3.5", "99999999999", "\"4\""}) {
    EXPECT_THROW(DecodeInt32(bad), DecodeError) << bad;
  }
}

TEST(JsonRead, DerivedRecordsAreReadableWhereTheBaseIsExpected) {
  const char* json = R"({"code":"SUCCESS","description":"ok","currentRegistrations":2,)"
                     R"("bossNpc":{"name":"Troll","Type":"BOSS","respawnPeriod":30}})";
  // The base reader meets keys that belong to the derived record alone and skips them as unknown.
  auto base = Decode<ResponseBase>(json);
  ASSERT_TRUE(base);
  EXPECT_EQ(base->code, Code::SUCCESS);
  EXPECT_EQ(base->description, "ok");

  auto full = Decode<BattleRegRepoResponse>(json);
  ASSERT_TRUE(full && full->bossNpc);
  EXPECT_EQ(full->currentRegistrations, 2);
  EXPECT_EQ(full->bossNpc->respawnPeriod, 30);
  const VelmoraCharacter& asCharacter = *full->bossNpc;
  EXPECT_EQ(asCharacter.Type, NpcType::BOSS);
  // Encoding writes the derived fields as well, so this text also contains respawnPeriod, which
  // the character reader passes over.
  EXPECT_EQ(Decode<VelmoraCharacter>(Encode(*full->bossNpc))->name, "Troll");
}

TEST(JsonRead, MapsKeepTheServersKeyOrderAndARepeatedKeyKeepsItsPlace) {
  auto battle = Decode<Battle>(R"({"goldDrop":{"zed":1,"amy":2,"max":3,"amy":4}})");
  ASSERT_TRUE(battle && battle->goldDrop);
  std::vector<std::pair<std::string, std::int32_t>> entries(battle->goldDrop->begin(),
                                                            battle->goldDrop->end());
  // amy appears twice: the later value 4 wins but the entry stays second, where the key was first
  // seen.
  EXPECT_EQ(entries, (std::vector<std::pair<std::string, std::int32_t>>{
                         {"zed", 1}, {"amy", 4}, {"max", 3}}));

  // Past 16 keys repeats are found through an index, which must survive the map's growth (the
  // asan preset caught it pointing into moved keys; so did the fuzzer).
  std::string big = R"({"goldDrop":{)";
  // Writes k40 down to k1, each with a trailing comma, so that the repeated k40 can follow. The
  // map must still have 40 entries, with k40 first and its value replaced by 0.
  for (int i = 40; i > 0; --i) big += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  big += R"("k40":0}})";
  auto many = Decode<Battle>(big);
  ASSERT_TRUE(many && many->goldDrop);
  EXPECT_EQ(many->goldDrop->size(), 40u);
  EXPECT_EQ(many->goldDrop->begin()->first, "k40");
  EXPECT_EQ(many->goldDrop->begin()->second, 0);
}

TEST(JsonRead, NumbersKeepTheirExactValues) {
  // The integer is 2^53 + 1 and would lose its last digit as a double. The fractions are compared
  // with == on purpose: the decoder must give the same nearest double as the compiler does for the
  // literal.
  auto item = Decode<Item>(
      R"({"base_item_id":9007199254740993,"attack":0.1,"armor":1e-7,"critical":123456.789})");
  ASSERT_TRUE(item);
  EXPECT_EQ(item->base_item_id, 9007199254740993LL);
  EXPECT_EQ(item->attack, 0.1);
  EXPECT_EQ(item->armor, 1e-7);
  EXPECT_EQ(item->critical, 123456.789);
  // Written numbers need enough digits to read back as the identical double.
  auto again = Decode<Item>(Encode(*item));
  EXPECT_EQ(again->base_item_id, item->base_item_id);
  EXPECT_EQ(again->critical, item->critical);
  EXPECT_EQ(again->attack, item->attack);
}

// Found by fuzzing the realm: a fraction of a few hundred zeros made the parser's full-precision
// conversion read out of bounds (a crash of the realm and of the client alike).
TEST(JsonRead, LongNumbersReadAsTheirNearestValue) {
  // 600 zeros go far beyond the digits a double can hold, so the reader has to cope with digits
  // that no longer matter.
  const std::string zeros(600, '0');
  struct Case {
    std::string number;
    double attack;
  };
  // In the negative case the 5 stands at decimal place 601, so it is worth 5e-601, and the
  // exponent 300 brings it to 5e-301. Dropping the far digits before applying the exponent would
  // give 0. The case after it is a 1 with 300 zeros and no exponent, which is 1e300.
  const Case cases[] = {
      {"0." + zeros, 0.0},
      {"0." + zeros + "1", 0.0},
      {"1." + zeros + "1", 1.0},
      {"-0." + zeros + "5e300", -5e-301},
      {"1" + zeros.substr(0, 300), 1e300},
      {"18446744073709551616", 18446744073709551616.0},  // past every integer type
      {"4.9e-330", 0.0},                                 // below the smallest subnormal
  };
  for (const Case& c : cases) {
    auto item = Decode<Item>(R"({"attack":)" + c.number + "}");
    ASSERT_TRUE(item) << c.number;
    EXPECT_EQ(item->attack, c.attack) << c.number.substr(0, 40);
  }
  // Too small rounds to zero, but too large is an error and does not become infinity.
  EXPECT_NE(MessageOf([&] { Decode<Item>(R"({"attack":1e400})"); }).find("too big"),
            std::string::npos);
  // The lowest 64-bit value has no positive counterpart, so reading the digits first and negating
  // afterwards would overflow.
  EXPECT_EQ(Decode<Item>(R"({"base_item_id":-9223372036854775808})")->base_item_id, INT64_MIN);
}

TEST(JsonRead, DateTimesReadIso8601AndWriteUtc) {
  struct Case {
    const char* text;
    const char* written;
  };
  // A time without an offset is taken as UTC. 12:30 at +02:00 is 10:30 UTC; 23:59:59 at -01:30 is
  // 01:29:59 on the next day, which is 1 March because 2024 has a 29 February. A fraction is
  // written with three digits, cut and not rounded up, and left out when it is zero.
  for (const Case& c : {Case{"2024-05-01T12:30:00Z", "2024-05-01T12:30:00Z"},
                        Case{"2024-05-01T12:30:00", "2024-05-01T12:30:00Z"},
                        Case{"2024-05-01T12:30:00.25+02:00", "2024-05-01T10:30:00.250Z"},
                        Case{"2024-02-29T23:59:59.1234567-0130", "2024-03-01T01:29:59.123Z"},
                        Case{"2024-05-01", "2024-05-01T00:00:00Z"}}) {
    auto time = ParseDateTime(c.text);
    ASSERT_TRUE(time) << c.text;
    EXPECT_EQ(FormatDateTime(*time), c.written) << c.text;
  }
  // 2023 is no leap year, hours end at 23, months and days need two digits, and nothing may follow
  // the Z.
  for (const char* bad : {"", "2023-02-29T00:00:00", "2024-05-01T24:00:00", "2024-5-1",
                          "2024-05-01T12:30:00Zjunk", "yesterday"}) {
    EXPECT_FALSE(ParseDateTime(bad)) << bad;
  }
  ChatMessage message;
  // The half second must survive the trip through text as well.
  message.createDate = *ParseDateTime("2021-12-31T23:59:58.5Z");
  EXPECT_EQ(Decode<ChatMessage>(Encode(message))->createDate, message.createDate);
}

// Found by fuzzing: the offset moved these past the four-digit years, so the written form
// ("-001-12-31T23:00:00Z", "10000-01-01T00:30:00Z") could not be read back.
TEST(JsonRead, DateTimesOutsideFourDigitYearsAfterTheOffsetAreRefused) {
  for (const char* edge : {"0000-01-01T00:00:00+01:00", "9999-12-31T23:30:00-01:00"}) {
    EXPECT_FALSE(ParseDateTime(edge)) << edge;
    std::string json = std::string(R"({"createDate":")") + edge + R"("})";
    EXPECT_NE(MessageOf([&] { Decode<ChatMessage>(json); }), "(no error)") << edge;
  }
  // The nearest times that still fit: after the offset they are 0000-01-01T00:00:00Z and
  // 9999-12-31T23:30:00Z, both of which can be written and read again.
  for (const char* edge : {"0000-01-01T01:00:00+01:00", "9999-12-31T22:30:00-01:00"}) {
    auto time = ParseDateTime(edge);
    ASSERT_TRUE(time) << edge;
    EXPECT_EQ(ParseDateTime(FormatDateTime(*time)), time) << edge;
  }
}

TEST(JsonRead, DecodingErrorsNameTheRecordTheKeyAndWhatWasFound) {
  struct Case {
    std::function<void()> decode;
    // Each of these parts must occur somewhere in the message; their order and the wording between
    // them are left open.
    std::vector<std::string> mentions;
  };
  // The path names the innermost record, so a fault deep in a battle reads Premium.endDays or
  // Skill.stat. Offset 19 is the end of the cut-off text, which is 19 characters long. The byte
  // sequences are a lone \xff, an encoded surrogate, an overlong form and \xf8, none of them valid
  // UTF-8. The message shows the bad byte as ? so that it remains printable.
  const std::vector<Case> cases = {
      {[] { Decode<Item>(R"({"itemType":"HAT"})"); }, {"Item.itemType", "ItemType", "\"HAT\""}},
      {[] { Decode<Item>(R"({"itemType":13})"); }, {"Item.itemType", "number 13"}},
      {[] { Decode<Item>(R"({"count":"3"})"); }, {"Item.count", "int32", "\"3\""}},
      {[] { Decode<Item>(R"({"count":2.5})"); }, {"Item.count", "number 2.5"}},
      {[] { Decode<Item>(R"({"count":3000000000})"); }, {"Item.count", "3000000000"}},
      {[] { Decode<Item>(R"({"equipped":"true"})"); }, {"Item.equipped", "boolean"}},
      {[] { Decode<Item>(R"({"name":7})"); }, {"Item.name", "string", "number 7"}},
      {[] { Decode<Item>("[1]"); }, {"Item", "an array"}},
      {[] { Decode<ChatMessage>(R"({"createDate":"soon"})"); },
       {"ChatMessage.createDate", "\"soon\""}},
      {[] { Decode<Battle>(R"({"firstTeam":{"a":{"premium":{"endDays":true}}}})"); },
       {"Premium.endDays", "true"}},
      {[] { Decode<Battle>(R"({"buffs":{"a":[{"stat":"SPEED"}]}})"); }, {"Skill.stat", "SPEED"}},
      {[] { DecodeList<Skill>(R"({"id":1})"); }, {"list<Skill>", "array", "an object"}},
      {[] { Decode<Battle>(R"({"id":"b1","round":)"); },
       {"Battle", "invalid JSON", "offset 19", "\"round\""}},
      {[] { Decode<Battle>(R"({"id":"b1"} {"id":"b2"})"); }, {"Battle", "invalid JSON", "{\"id\""}},
      {[] { Decode<Item>("{\"name\":\"ab\xff\"}"); }, {"Item.name", "UTF-8", "\"ab?\""}},
      {[] { Decode<Item>("{\"name\":\"\xed\xa0\x80\"}"); }, {"Item.name", "UTF-8"}},
      {[] { Decode<Item>("{\"name\":\"\xc0\xaf\"}"); }, {"Item.name", "UTF-8"}},
      {[] { Decode<Battle>("{\"goldDrop\":{\"\xf8\":1}}"); }, {"Battle.goldDrop", "UTF-8"}},
  };
  for (const Case& c : cases) {
    std::string message = MessageOf(c.decode);
    for (const std::string& part : c.mentions) {
      // On failure the missing part and the whole message are printed, which tells the cases apart
      // without an index.
      EXPECT_NE(message.find(part), std::string::npos) << "'" << part << "' not in: " << message;
    }
  }
}

TEST(JsonRead, AuthorizationReaderTakesEnumerationsOnlyAsIntegers) {
  auto answer = DecodeAuthorization(R"({"status":0,"message":"session-token"})");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, Code::SUCCESS);
  EXPECT_EQ(answer->message, "session-token");
  EXPECT_EQ(DecodeAuthorization(R"({"status":1})")->status, Code::ERROR);
  // The name is refused by this reader but accepted by the general Decode, as the check with ERROR
  // shows. Replacing one by the other would change what is accepted.
  std::string message = MessageOf([] { DecodeAuthorization(R"({"status":"SUCCESS"})"); });
  EXPECT_NE(message.find("AuthorizationMSG.status"), std::string::npos) << message;
  EXPECT_EQ(Decode<AuthorizationMSG>(R"({"status":"ERROR"})")->status, Code::ERROR);
  EXPECT_EQ(DecodeAuthorization(""), nullptr);
}

TEST(JsonRoundTrip, LargeBattleSurvivesWithItsMapOrder) {
  Battle battle = sample::MakeBattle();
  std::string text = Encode(battle);
  auto back = Decode<Battle>(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(Encode(*back), text);
  // Dropping the nulls loses nothing: a missing key and a null decode to the same empty field, so
  // a full encoding of the result equals the original text.
  EXPECT_EQ(Encode(*Decode<Battle>(Encode(battle, {.ignoreNulls = true}))), text);

  // Collects the keys in iteration order, so that comparing two results compares the order too and
  // not just the set of keys.
  auto idsOf = [](const OrderedMap<Ptr<VelmoraCharacter>>& team) {
    std::vector<std::string> ids;
    for (const auto& [id, fighter] : team) ids.push_back(id);
    return ids;
  };
  ASSERT_TRUE(back->firstTeam && back->secondTeam && back->roundResults && back->roundInfo);
  EXPECT_EQ(idsOf(*back->firstTeam), idsOf(*battle.firstTeam));
  // acc-2-7 is in this team as well and would sort before acc-2-9, so a map that sorted its keys
  // would fail here.
  EXPECT_EQ(idsOf(*back->secondTeam).front(), "acc-2-9-Xq7Lm2");

  const auto* fighter = back->secondTeam->Find("acc-2-7-Xq7Lm2");
  // Find gives a pointer to the stored pointer, so both are tested before the equipment is
  // reached.
  ASSERT_TRUE(fighter && *fighter && (*fighter)->equipmentCharacter);
  const auto& gear = *(*fighter)->equipmentCharacter;
  ASSERT_TRUE(gear.waist_item);
  EXPECT_EQ(gear.waist_item->itemType, ItemType::WEIST);
  // An empty equipment slot comes back as a null pointer, not as a default item.
  EXPECT_EQ(gear.two_hand, nullptr);
  EXPECT_EQ(gear.waist_item->base_item_id, 9007199254740993LL - 2044);
  ASSERT_TRUE(back->roundInfo->playersBattleStatistics);
  EXPECT_EQ(back->roundInfo->playersBattleStatistics->size(), 10u);
  EXPECT_EQ(back->buffs->Find("acc-1-9-Xq7Lm2")->value().size(), 2u);
}

}  // namespace
}  // namespace velmora
