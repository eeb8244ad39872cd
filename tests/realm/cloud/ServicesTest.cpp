/*
 * Exercises the cloud module's remote values, file store, crash and analytics intake and push
 * messaging through its real HTTP and WebSocket port. Each test gets a new realm from the
 * CloudTest fixture, which is why row counts can be compared as absolute numbers. Input goes in by
 * a route or straight into the storage folder, and its effect is read back by another route, by
 * SQL or through a socket. Admin requests carry the key in the X-Admin-Key header except where a
 * refusal is tested.
 */
#include <fstream>

#include "CloudTestFixture.h"
#include "protocol/CloudRoutes.h"
#include "realm/server/Encoding.h"
#include "realm/server/Statement.h"
#include "realm/testkit/WsClient.h"

namespace realm::cloud {
namespace {

namespace fs = std::filesystem;

class ServicesTest : public CloudTest {
 protected:
  // The value is sent as a JSON string even when it is a number, and it is pasted in unescaped.
  testkit::HttpAnswer SetRemote(const std::string& key, const std::string& value) {
    return Post("/realm-admin/remote-config",
                R"({"key":")" + key + R"(","value":")" + value + R"("})",
                {std::string("X-Admin-Key: ") + testkit::InProcessRealm::kAdminKey});
  }
  // Answers -1 when the query gives no row, so a failed query cannot pass for an empty table.
  std::int64_t Rows(const char* table) {
    Statement q(realm.db(), std::string("SELECT COUNT(*) FROM ") + table);
    return q.Step() ? q.Int(0) : -1;
  }
  void WriteStoreFile(const std::string& relative, const std::string& content) {
    // The relative path must not start with a slash: joining an absolute path would replace the
    // storage folder instead of extending it.
    fs::path file = module->storageDir() / relative;
    fs::create_directories(file.parent_path());
    // The temporary stream closes at the end of this statement, so the content is written out
    // before the next request asks for it.
    std::ofstream(file, std::ios::binary) << content;
  }
};

// The service clients take their paths from the same table the emulator routes by.
TEST_F(ServicesTest, EveryRowOfTheCloudRouteTableIsServedAtItsMethodAndPath) {
  for (const velmora::protocol::CloudRoute& route : velmora::protocol::CloudRoutes()) {
    const std::string path(route.path);
    const std::string method = velmora::protocol::MethodName(route.method);
    const std::vector<std::string> admin = {std::string("X-Admin-Key: ") +
                                            testkit::InProcessRealm::kAdminKey};
    if (route.name == "pushSocket") {  // a WebSocket, not an HTTP route
      // 101 is HTTP's Switching Protocols, the answer to an accepted WebSocket upgrade.
      EXPECT_EQ(testkit::UpgradeStatus(realm.cloudPort(), path), 101) << route.name;
      continue;
    }
    // The requests carry no useful parameters, so a 400 is a fine answer here; the checks below
    // only rule out a missing route, a wrong method, a refused key and a server error.
    const auto a =
        testkit::Http(realm.cloudPort(), method, path, method == "POST" ? "{}" : "",
                      path.starts_with("/realm-admin/") ? admin : std::vector<std::string>{});
    EXPECT_NE(a.status, 401) << route.name;
    EXPECT_NE(a.status, 0) << route.name;
    EXPECT_NE(ErrorCode(a), "not_found") << route.name << " is not routed at " << path;
    EXPECT_NE(a.status, 405) << route.name << " is not served with " << method;
    EXPECT_LT(a.status, 500) << route.name << ": " << a.body;
  }
}

TEST_F(ServicesTest, RemoteValuesStartWithARandomPassAndFiveAdverts) {
  auto config = Json(Get("/v1/remoteConfig"));
  ASSERT_TRUE(config.HasMember("entries"));
  std::string pass = Text(config["entries"], "pass");
  // The value is standard Base64 while the decoder takes the URL alphabet, so the padding is
  // dropped and + and / are swapped for - and _ first.
  std::string url = pass;
  while (!url.empty() && url.back() == '=') url.pop_back();
  for (char& c : url) c = c == '+' ? '-' : c == '/' ? '_' : c;
  auto key = base::Base64UrlDecode(url);
  ASSERT_TRUE(key.has_value()) << pass;
  EXPECT_EQ(key->size(), 32u);
  // Encoding the 32 bytes again must give the same text, which also proves the padding and
  // alphabet: 32 bytes make 44 characters, the last one an equals sign.
  EXPECT_EQ(base::Base64Encode(*key), pass);
  EXPECT_EQ(Text(config["entries"], "AdsCount"), "5");
}

TEST_F(ServicesTest, RemoteValuesAreSettableAndChecked) {
  EXPECT_EQ(SetRemote("AdsCount", "3").status, 200);
  EXPECT_EQ(SetRemote("pass", "QUJD").status, 200);
  EXPECT_EQ(SetRemote("motd", "Welcome").status, 200);
  auto config = Json(Get("/v1/remoteConfig"));
  EXPECT_EQ(Text(config["entries"], "AdsCount"), "3");
  EXPECT_EQ(Text(config["entries"], "pass"), "QUJD");
  EXPECT_EQ(Text(config["entries"], "motd"), "Welcome");

  // AdsCount refuses a word, zero and a number too large for 32 bits. The last pass value uses the
  // URL alphabet, which is refused because pass must be standard Base64.
  for (auto [key, value] : {std::pair{"AdsCount", "three"}, std::pair{"AdsCount", "0"},
                            std::pair{"AdsCount", "99999999999"}, std::pair{"pass", "not base64!"},
                            std::pair{"pass", "a-b_"}}) {
    auto a = SetRemote(key, value);
    EXPECT_EQ(a.status, 400) << key << "=" << value;
    EXPECT_EQ(ErrorCode(a), "invalid_value");
  }
  // The refused writes left the earlier value in place.
  EXPECT_EQ(Text(Json(Get("/v1/remoteConfig"))["entries"], "AdsCount"), "3");
}

TEST_F(ServicesTest, FileStoreTurnsBucketPathsIntoAddressesThatServeTheFiles) {
  // The explicit length keeps the leading zero byte from ending the string; the 12 bytes written
  // out and the literal's closing zero make 13.
  const std::string bundle("\x00\x01zip-bytes\xFF", 13);
  WriteStoreFile("Itmes/items", bundle);
  WriteStoreFile("Itmes/items.manifest", "ManifestFileVersion: 0\nHash: 00ff\n");
  for (const auto& [path, content] :
       {std::pair{std::string("/Itmes/items"), bundle},
        std::pair{std::string("/Itmes/items.manifest"),
                  std::string("ManifestFileVersion: 0\nHash: 00ff\n")}}) {
    auto a = Get("/v1/storage/downloadUrl?path=" + base::PercentEncode(path));
    ASSERT_EQ(a.status, 200) << a.body;
    std::string url = Text(Json(a), "url");
    std::string base = "http://127.0.0.1:" + std::to_string(realm.cloudPort());
    ASSERT_TRUE(url.starts_with(base)) << url;
    // Cuts off scheme, host and port, since Get wants only the target. The assertion above makes
    // sure that this prefix is really there.
    auto file = Get(url.substr(base.size()));
    EXPECT_EQ(file.status, 200);
    EXPECT_EQ(file.body, content);
    EXPECT_EQ(*file.Header("Content-Type"), "application/octet-stream");
  }
}

TEST_F(ServicesTest, AFileLargerThanOnePieceIsServedWholeAndTheConnectionGoesOn) {
  // 3 MiB and 5 bytes, 3,145,733 in all, so the file does not end on a round block size.
  std::string large(3 * 1024 * 1024 + 5, '\0');
  // The pattern repeats every 253 bytes, which fits no power-of-two block, so a block of such a
  // size that is lost, doubled or swapped changes the content.
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7 % 253);
  WriteStoreFile("Sound/sound", large);
  WriteStoreFile("Sound/empty", "");
  const std::string target = "/v1/storage/object?path=" + base::PercentEncode("/Sound/sound");
  for (const auto& [first, content] :
       {std::pair{target, large},
        std::pair{std::string("/v1/storage/object?path=") + base::PercentEncode("/Sound/empty"),
                  std::string()}}) {
    // Two requests on one connection: the second is answered after the file.
    const std::string raw = testkit::RawExchange(
        realm.cloudPort(),
        "GET " + first + " HTTP/1.1\r\nHost: x\r\n\r\n" +
            "GET /v1/remoteConfig HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    // The raw text holds both answers back to back; this reads the first one.
    const auto answer = testkit::ParseAnswer(raw);
    EXPECT_EQ(answer.status, 200);
    ASSERT_NE(answer.Header("Content-Length"), nullptr);
    EXPECT_EQ(*answer.Header("Content-Length"), std::to_string(content.size()));
    // Compared inside EXPECT_TRUE so that a failure prints a size and not three megabytes of
    // content.
    EXPECT_TRUE(answer.body == content) << "got " << answer.body.size() << " bytes";
    // The second answer must start right after the first one's blank line (4 characters) and its
    // body. For the empty file that is directly behind the header, and a single byte too many or
    // too few would break the parse.
    const auto second = testkit::ParseAnswer(raw.substr(raw.find("\r\n\r\n") + 4 + content.size()));
    EXPECT_EQ(second.status, 200);
    EXPECT_NE(second.body.find("entries"), std::string::npos);
  }
}

TEST_F(ServicesTest, FileStoreNeverLeavesItsFolder) {
  std::ofstream(realm.dataDir() / "secret.txt") << "key material";
  WriteStoreFile("Sound/sound", "ok");
  // The link's own path looks harmless and lies inside the folder, so only a check of where it
  // leads can refuse it.
  fs::create_symlink(realm.dataDir() / "secret.txt", module->storageDir() / "Sound" / "link");
  // 400 marks a refused path, 404 an acceptable one with no file behind it. The case with the zero
  // byte is 14 characters long, 12 of path, the zero and an x; code that stopped at the zero would
  // find the real file and answer 200.
  struct Case {
    std::string path;
    int status;
  } cases[] = {
      {"/Sound/sound", 200},
      {"Sound/sound", 200},
      {"/Sound/missing", 404},
      {"/Sound", 404},  // a folder is no object
      {"/../secret.txt", 400},
      {"/Sound/../../secret.txt", 400},
      {"/Sound/./sound", 400},
      {"//Sound/sound", 400},
      {"/Sound\\..\\..\\secret.txt", 400},
      {"/Sound/link", 400},
      {std::string("/Sound/sound\0x", 14), 400},
      {"", 400},
  };
  for (const auto& c : cases) {
    // Both routes must judge a path alike, or one would hand out an address that the other
    // refuses.
    for (const char* route : {"/v1/storage/downloadUrl?path=", "/v1/storage/object?path="}) {
      auto a = Get(route + base::PercentEncode(c.path));
      EXPECT_EQ(a.status, c.status) << route << c.path;
      EXPECT_EQ(a.body.find("key material"), std::string::npos);
    }
  }
}

TEST_F(ServicesTest, CrashReportsAndAnalyticsAreKeptInTheDatabase) {
  EXPECT_EQ(Post("/v1/crashlog", R"({"userId":"u1","kind":"exception","message":"boom"})").status,
            200);
  // One body may hold a list of reports, and an entry without a message is still accepted.
  auto batch = Post("/v1/crashlog", R"([{"kind":"log","message":"a"},{"kind":"log"}])");
  EXPECT_EQ(Json(batch)["stored"].GetInt(), 2);
  EXPECT_EQ(Post("/v1/analytics", R"({"name":"rate_5","params":{"x":"1"}})").status, 200);
  // One single report and a batch of two.
  EXPECT_EQ(Rows("crash_reports"), 3);
  EXPECT_EQ(Rows("analytics_events"), 1);
  // The lowest id is the first report posted; its uid column was filled from the userId in the
  // body.
  Statement q(realm.db(), "SELECT uid, report FROM crash_reports ORDER BY id LIMIT 1");
  ASSERT_TRUE(q.Step());
  EXPECT_EQ(q.Text(0), "u1");
  EXPECT_NE(q.Text(1).find("boom"), std::string::npos);

  // In turn: no JSON at all, an entry that is no object, an event without a name, and a batch
  // whose first entry is good but whose second has an empty name.
  for (auto [path, body] : {std::pair{"/v1/crashlog", "nope"}, std::pair{"/v1/crashlog", "[1]"},
                            std::pair{"/v1/analytics", R"({"params":{}})"},
                            std::pair{"/v1/analytics", R"([{"name":"ok"},{"name":""}])"}}) {
    EXPECT_EQ(Post(path, body).status, 400) << path << " " << body;
  }
  // A refused batch stores none of its entries.
  EXPECT_EQ(Rows("analytics_events"), 1);
}

TEST_F(ServicesTest, PushRegistrationHandsOutDistinctTokens) {
  auto a = Json(Post("/v1/push/register", R"({"uid":"u1"})"));
  // A registration without a uid is accepted too, and it gets a token and a row of its own.
  auto b = Json(Post("/v1/push/register", "{}"));
  EXPECT_EQ(Text(a, "token").size(), 64u);
  EXPECT_NE(Text(a, "token"), Text(b, "token"));
  EXPECT_EQ(Rows("push_registrations"), 2);
}

TEST_F(ServicesTest, PushMessagesReachTheAccountsDevicesOnTheirChannelInOrder) {
  const std::string mine = Text(Json(Post("/v1/push/register", R"({"uid":"u1"})")), "token");
  const std::string other = Text(Json(Post("/v1/push/register", R"({"uid":"u2"})")), "token");
  const std::vector<std::string> key = {std::string("X-Admin-Key: ") +
                                        testkit::InProcessRealm::kAdminKey};
  // Kept while the device is away.
  EXPECT_EQ(Post("/realm-admin/push", R"({"uid":"u1","from":"Velmora","data":"first"})", key).body,
            R"({"queued":1})");
  testkit::WsClient device(realm.cloudPort(), "/v1/push/socket");
  // The first message on the socket names the device's token and the last message id it has seen;
  // 0 asks for everything kept.
  device.Send(R"({"token":")" + mine + R"(","after":0})");
  const auto first = device.Receive();
  ASSERT_TRUE(first);
  EXPECT_NE(first->find(R"("from":"Velmora","data":"first")"), std::string::npos) << *first;
  // Sent at once while it listens; a message for everyone reaches it too, the other account's
  // does not.
  EXPECT_EQ(
      Post("/realm-admin/push", R"({"uid":"u2","from":"Velmora","data":"not yours"})", key).status,
      200);
  // Without a uid the message goes to both registered devices, so 2 are queued.
  EXPECT_EQ(Post("/realm-admin/push", R"({"from":"Velmora","data":"all"})", key).body,
            R"({"queued":2})");
  // The message for u2 was posted before this one, so getting "all" next shows that the other was
  // not sent here.
  const auto second = device.Receive();
  ASSERT_TRUE(second);
  EXPECT_NE(second->find(R"("data":"all")"), std::string::npos) << *second;
  // One row for each receiving device: 1 for "first", 1 for u2's message and 2 for "all".
  EXPECT_EQ(Rows("push_messages"), 4);
  // A device that comes back asks only for what it missed.
  testkit::WsClient again(realm.cloudPort(), "/v1/push/socket");
  rapidjson::Document d;
  d.Parse(first->c_str());
  // Asking from the first message's id must skip that one and bring "all" again, so a message
  // stays stored after it was delivered.
  again.Send(R"({"token":")" + mine + R"(","after":)" + std::to_string(d["id"].GetInt64()) + "}");
  const auto missed = again.Receive();
  ASSERT_TRUE(missed);
  EXPECT_NE(missed->find(R"("data":"all")"), std::string::npos) << *missed;
  (void)other;
}

TEST_F(ServicesTest, PushRoutesRefuseStrangers) {
  EXPECT_EQ(Post("/realm-admin/push", R"({"from":"x","data":"y"})").status, 401);
  const std::vector<std::string> key = {std::string("X-Admin-Key: ") +
                                        testkit::InProcessRealm::kAdminKey};
  // Broken JSON, a missing sender, an empty sender and a list in place of an object.
  for (const char* bad : {"{", R"({"data":"y"})", R"({"from":"","data":"y"})", "[]"})
    EXPECT_EQ(Post("/realm-admin/push", bad, key).status, 400) << bad;
  // An unknown token, text that is no JSON and 100,000 nested brackets all end the same way: no
  // message, and close code 1008, WebSocket's policy violation.
  for (const std::string& hello : {std::string(R"({"token":"0000","after":0})"),
                                   std::string("not json"), std::string(100000, '[')}) {
    testkit::WsClient stranger(realm.cloudPort(), "/v1/push/socket");
    stranger.Send(hello);
    EXPECT_FALSE(stranger.Receive());
    EXPECT_EQ(stranger.closeCode(), 1008);
  }
  // Neither the push without a key nor the malformed ones left a message behind.
  EXPECT_EQ(Rows("push_messages"), 0);
}

}  // namespace
}  // namespace realm::cloud
