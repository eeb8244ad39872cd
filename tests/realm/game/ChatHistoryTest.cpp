// The chat's kept history in a real database: each channel keeps its newest messages only, a
// stored message reads back whole and in order, and a row that is not a chat message is passed
// over instead of stopping the realm.
#include "realm/game/ChatHistory.h"

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "realm/game/Schema.h"
#include "realm/server/Database.h"
#include "realm/server/Statement.h"

using namespace realm::game;
using velmora::ChatType;

namespace {

class ChatHistoryTest : public testing::Test {
 protected:
  // Migrate has to run before a ChatHistory is used, because it creates the table that the tests
  // read and write. googletest builds a new fixture for each test, so each one starts with an
  // empty history.
  ChatHistoryTest() : db_(folder_.path() / "realm.db") {
    realm::Migrate(db_.handle(), kModuleName, SchemaSteps());
  }

  // The time is a parameter so that a test can give messages times that disagree with the order in
  // which they are kept.
  static velmora::ChatMessage Line(ChatType type, const std::string& text, std::int64_t ms) {
    velmora::ChatMessage m;
    m.chatType = type;
    m.message = text;
    m.characterFrom = "alice";
    m.characterName = "Alice";
    m.characterTo = type == ChatType::PRIVATE ? "bob" : "ALL";
    m.language = "English";
    m.avatarId = "3";
    m.level = "7";
    m.createDate = velmora::DateTime(std::chrono::milliseconds(ms));
    return m;
  }

  // Asks the table directly instead of going through Load, so rows that were merely filtered out
  // on reading would still be counted. COUNT yields a row even for an unknown channel, which reads
  // as 0.
  std::int64_t Rows(const std::string& channel) {
    realm::Statement q(db_.handle(), "SELECT COUNT(*) FROM game_chat_history WHERE channel = ?");
    q.Bind(1, channel).Step();
    return q.Int(0);
  }

  // The folder must be declared before the database: members are built in this order and destroyed
  // in reverse, so the folder exists when the file is opened and the database closes before the
  // folder goes.
  velmora_test::TempFolder folder_;
  realm::Database db_;
};

TEST_F(ChatHistoryTest, EachChannelKeepsItsNewestMessagesInTheDatabase) {
  // The limit of 3 applies to each channel by itself. Six general messages shrink to g3, g4 and
  // g5, while the single local and private ones are untouched by that trimming.
  ChatHistory history(db_.handle(), 3);
  for (int i = 0; i < 5; ++i)
    history.Keep("general", Line(ChatType::GENERAL, "g" + std::to_string(i), 1000 + i));
  history.Keep("local:English", Line(ChatType::LOCAL, "l0", 2000));
  history.Keep("private:alice\nbob", Line(ChatType::PRIVATE, "p0", 1500));
  history.Keep("general", Line(ChatType::GENERAL, "g5", 3000));

  EXPECT_EQ(Rows("general"), 3) << "the older ones are deleted, not only hidden";
  EXPECT_EQ(Rows("local:English"), 1);
  std::vector<std::string> order;
  // A second object does the loading, so what it returns has to come from the database and not
  // from the memory of the one that kept the messages.
  for (const KeptChatMessage& k : ChatHistory(db_.handle(), 3).Load())
    order.push_back(k.channel + "/" + k.message.message.value_or(""));
  // Messages come back across channels in the order they were kept, not by their own time: l0
  // carries 2000 and still precedes p0 with 1500.
  EXPECT_EQ(order, (std::vector<std::string>{"general/g3", "general/g4", "local:English/l0",
                                             "private:alice\nbob/p0", "general/g5"}));
}

TEST_F(ChatHistoryTest, AStoredMessageReadsBackWhole) {
  // Markup, quotes and non-ASCII letters would come back changed if the stored record were escaped
  // or decoded wrongly.
  const velmora::ChatMessage sent = Line(ChatType::PRIVATE, "<b>ünïcode</b> \"quoted\"", 1234567);
  ChatHistory(db_.handle(), 50).Keep("private:alice\nbob", sent);
  const auto kept = ChatHistory(db_.handle(), 50).Load();
  ASSERT_EQ(kept.size(), 1u);
  const velmora::ChatMessage& m = kept[0].message;
  EXPECT_EQ(m.chatType, ChatType::PRIVATE);
  EXPECT_EQ(m.message, sent.message);
  EXPECT_EQ(m.characterFrom, "alice");
  EXPECT_EQ(m.characterName, "Alice");
  EXPECT_EQ(m.characterTo, "bob");
  EXPECT_EQ(m.language, "English");
  EXPECT_EQ(m.avatarId, "3");
  EXPECT_EQ(m.level, "7");
  EXPECT_EQ(m.createDate, sent.createDate);
}

TEST_F(ChatHistoryTest, ARowThatIsNotAChatMessageIsPassedOver) {
  ChatHistory history(db_.handle(), 50);
  history.Keep("general", Line(ChatType::GENERAL, "before", 1));
  // The row is written with plain SQL because Keep stores whole messages. Its JSON lacks the
  // closing brace, and it sits between two good rows so that the test sees loading carry on after
  // it.
  realm::Statement(db_.handle(),
                   "INSERT INTO game_chat_history (channel, created_at, record) "
                   "VALUES ('general', 2, '{\"chatType\": 12')")
      .Run();
  history.Keep("general", Line(ChatType::GENERAL, "after", 3));
  std::vector<std::string> texts;
  for (const KeptChatMessage& k : history.Load()) texts.push_back(k.message.message.value_or(""));
  EXPECT_EQ(texts, (std::vector<std::string>{"before", "after"}));
}

}  // namespace
