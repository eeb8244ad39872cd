// Stored battles: the round choices survive the round trip through their stored text, and a
// damaged text is refused instead of being half read.
#include <gtest/gtest.h>

#include <stdexcept>

#include "realm/game/BattleStore.h"

namespace realm::game {
namespace {

using P = velmora::PartOfBody;

TEST(BattleStoreChoices, SurviveTheRoundTrip) {
  Choices choices;
  choices["alice"] = Choice{{P::LEGS, P::HEAD}, "npc-1-1", {P::CHEST, P::CHEST}, {601, 604}, false};
  choices["npc-1-1"] = Choice{{P::NECK}, "alice", {P::BELT}, {}, true};
  choices["bob \"the\" bold"] = Choice{{}, "", {}, {}, true};
  const Choices back = BattleStore::ParseChoices(BattleStore::ChoicesJson(choices));
  ASSERT_EQ(back.size(), choices.size());
  for (const auto& [who, c] : choices) {
    const auto it = back.find(who);
    ASSERT_NE(it, back.end()) << who;
    EXPECT_EQ(it->second.block, c.block) << who;
    EXPECT_EQ(it->second.target, c.target) << who;
    EXPECT_EQ(it->second.hits, c.hits) << who;
    EXPECT_EQ(it->second.skills, c.skills) << who;
    EXPECT_EQ(it->second.forced, c.forced) << who;
  }
}

TEST(BattleStoreChoices, ADamagedTextIsRefused) {
  const char* damaged[] = {
      "",
      "[]",
      R"({"a":1})",
      R"({"a":{"block":["HEAD"],"hits":[],"skills":[]}})",              // no target
      R"({"a":{"block":["ARM"],"target":"b","hits":[],"skills":[]}})",  // unknown part
      R"({"a":{"block":"HEAD","target":"b","hits":[],"skills":[]}})",   // not a list
      R"({"a":{"block":[],"target":"b","hits":[],"skills":["601"]}})",  // skill as text
      R"({"a":{"block":[],"target":"b","skills":[]}})",                 // no hits
  };
  for (const char* text : damaged)
    EXPECT_THROW(BattleStore::ParseChoices(text), std::runtime_error) << text;
}

}  // namespace
}  // namespace realm::game
