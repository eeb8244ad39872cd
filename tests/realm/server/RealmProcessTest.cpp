// The built velmora-realm executable, started, signalled and restarted by the test.
#include "realm/testkit/RealmProcess.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <future>

#include <filesystem>

#include "protocol/Json.h"
#include "realm/server/SecretFile.h"
#include "realm/server/TlsCertificate.h"
#include "realm/testkit/HttpClient.h"
#include "realm/testkit/TempDir.h"
#include "realm/testkit/WsClient.h"

namespace realm {
namespace {

namespace fs = std::filesystem;
using testkit::Http;
using testkit::RealmProcess;
using testkit::RunRealmCommand;

// Runs the executable's admin command on a data folder and returns what it printed. In these tests
// the exit status is 0 for success, 1 for a command that failed or was refused and 2 for wrong
// usage.
std::string Admin(const fs::path& dir, std::vector<std::string> command, int* status = nullptr) {
  std::vector<std::string> args{"admin", "--data-dir", dir.string()};
  args.insert(args.end(), command.begin(), command.end());
  auto [code, out] = RunRealmCommand(args);
  if (status != nullptr) *status = code;
  return out;
}

testkit::HttpAnswer SignUp(const RealmProcess& realm, const std::string& email) {
  // The address is pasted into the JSON unescaped, so it must hold no quotes or backslashes. The
  // password is fixed, and the sign-in tests repeat it.
  return Http(realm.cloudPort(), "POST", "/v1/accounts/signUp",
              R"({"email":")" + email + R"(","password":"secret1"})");
}

TEST(RealmProcess, PrintsOneListeningLineAndWritesItToRealmJson) {
  testkit::TempDir dir;
  // The folder "data" does not exist yet, so its permissions checked below are those the realm
  // itself gave.
  RealmProcess realm(dir.path() / "data");
  EXPECT_EQ(realm.Field("event"), "listening");
  EXPECT_EQ(realm.Field("serverURL"), "http://127.0.0.1:" + std::to_string(realm.gamePort()));
  EXPECT_EQ(realm.Field("serverWS"),
            "ws://127.0.0.1:" + std::to_string(realm.gamePort()) + "/test");
  EXPECT_EQ(realm.Field("cloudURL"), "http://127.0.0.1:" + std::to_string(realm.cloudPort()));
  EXPECT_NE(realm.gamePort(), realm.cloudPort());
  // The file must equal the printed line byte for byte, apart from the closing line break.
  EXPECT_EQ(ReadFile(dir.path() / "data" / "realm.json"), realm.listeningLine() + "\n");
  // Keys are the owner's only.
  for (const char* file : {"admin.key", "idtoken-key.pem"}) {
    // The mask leaves the nine read, write and execute bits, so other mode bits cannot disturb the
    // comparison.
    auto perms = fs::status(dir.path() / "data" / file).permissions() & fs::perms::all;
    EXPECT_EQ(perms, fs::perms::owner_read | fs::perms::owner_write) << file;
  }
  EXPECT_EQ(fs::status(dir.path() / "data").permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST(RealmProcess, SigkillAndRestartKeepsEveryAnsweredAccount) {
  testkit::TempDir dir;
  std::string refresh;
  {
    RealmProcess realm(dir.path());
    for (int i = 0; i < 5; ++i) {
      ASSERT_EQ(SignUp(realm, "player" + std::to_string(i) + "@velmora.test").status, 200);
    }
    // SIGKILL cannot be caught, so the realm gets no chance to write anything more. An account
    // answered with 200 must already be in the database file.
    realm.Stop(SIGKILL);
  }
  // Offline, the admin reads the database directly.
  std::string offline = Admin(dir.path(), {"accounts"});
  EXPECT_NE(offline.find("5 account(s)"), std::string::npos) << offline;

  RealmProcess again(dir.path());
  for (int i = 0; i < 5; ++i) {
    auto a =
        Http(again.cloudPort(), "POST", "/v1/accounts/signInWithPassword",
             R"({"email":"player)" + std::to_string(i) + R"(@velmora.test","password":"secret1"})");
    EXPECT_EQ(a.status, 200) << a.body;
  }
  // The address is still taken after the restart, so signing up again is a conflict.
  EXPECT_EQ(SignUp(again, "player0@velmora.test").status, 409);
}

// A player's whole road into the game against the built realm: e-mail sign-up, the link of the
// verification mail, password sign-in, the ID token exchanged for a session token, and the
// socket's AUTH answered with the new hero.
TEST(RealmProcess, SignUpVerificationSignInExchangeAndSocketAuthFormOnePath) {
  testkit::TempDir dir;
  RealmProcess realm(dir.path());
  const auto signUp = SignUp(realm, "wanderer@velmora.test");
  ASSERT_EQ(signUp.status, 200) << signUp.body;
  rapidjson::Document created;
  created.Parse(signUp.body.c_str());
  // RapidJSON asserts on a missing member or a wrong type, so both are checked before the value is
  // read.
  ASSERT_TRUE(created.IsObject() && created.HasMember("refreshToken") &&
              created["refreshToken"].IsString());
  ASSERT_EQ(Http(realm.cloudPort(), "POST", "/v1/accounts/sendEmailVerification",
                 std::string(R"({"refreshToken":")") + created["refreshToken"].GetString() + "\"}")
                .status,
            200);

  // Mail is not sent anywhere here: the admin command prints the outbox, and the test takes the
  // link from it.
  const std::string outbox = Admin(dir.path(), {"outbox"});
  const auto link = outbox.find("/v1/accounts/verifyEmail?code=");
  ASSERT_NE(link, std::string::npos) << outbox;
  // Cuts from the path up to the next space or line end. The host in front of it is dropped
  // because Http wants only the target.
  const std::string verify = outbox.substr(link, outbox.find_first_of(" \r\n", link) - link);
  EXPECT_EQ(Http(realm.cloudPort(), "GET", verify).status, 200);

  const auto signIn = Http(realm.cloudPort(), "POST", "/v1/accounts/signInWithPassword",
                           R"({"email":"wanderer@velmora.test","password":"secret1"})");
  ASSERT_EQ(signIn.status, 200) << signIn.body;
  rapidjson::Document session;
  session.Parse(signIn.body.c_str());
  ASSERT_TRUE(session.IsObject() && session.HasMember("idToken") && session["idToken"].IsString() &&
              session.HasMember("uid") && session["uid"].IsString())
      << signIn.body;
  const std::string uid = session["uid"].GetString();
  // The flag shows that opening the link changed the account, not merely that the page answered
  // 200.
  EXPECT_TRUE(session.HasMember("emailVerified") && session["emailVerified"].IsTrue());

  // Accounts live on the cloud port, while the exchange is asked of the game port. The token goes
  // into the query as it is: base64url letters and dots need no escaping.
  const auto exchange =
      Http(realm.gamePort(), "GET",
           "/Authorization/fbverification?token=" + std::string(session["idToken"].GetString()) +
               "&language=English");
  ASSERT_EQ(exchange.status, 200) << exchange.body;
  const auto msg = velmora::DecodeAuthorization(exchange.body);
  // On success the message field carries the session token, which the AUTH command below needs
  // together with the uid.
  ASSERT_TRUE(msg && msg->status == velmora::Code::SUCCESS && msg->message) << exchange.body;

  testkit::WsClient ws(realm.gamePort(), "/test");
  ws.Send(R"({"command":"AUTH","code":"SUCCESS","id":")" + uid + R"(","token":")" + *msg->message +
          "\"}");
  const auto answer = ws.Receive();
  // If the realm closed the socket instead of answering, the close code is the most useful thing
  // to print.
  ASSERT_TRUE(answer) << "no AUTH answer; close code " << ws.closeCode();
  rapidjson::Document envelope;
  envelope.Parse(answer->c_str());
  ASSERT_TRUE(envelope.IsObject() && envelope.HasMember("command") &&
              envelope["command"].IsString() && envelope.HasMember("code") &&
              envelope["code"].IsString() && envelope.HasMember("character") &&
              envelope["character"].IsObject())
      << *answer;
  EXPECT_EQ(std::string(envelope["command"].GetString()), "AUTH");
  EXPECT_EQ(std::string(envelope["code"].GetString()), "SUCCESS");
  rapidjson::StringBuffer text;
  // The hero is nested inside the envelope, and Decode takes text, so the object is written out
  // again first.
  rapidjson::Writer<rapidjson::StringBuffer> writer(text);
  envelope["character"].Accept(writer);
  const auto hero = velmora::Decode<velmora::VelmoraCharacter>(text.GetString());
  ASSERT_TRUE(hero) << *answer;
  // The hero belongs to the account that signed in, and level 1 fits one just created.
  EXPECT_EQ(hero->accountId, uid);
  EXPECT_EQ(hero->lvl, 1);
}

TEST(RealmProcess, SigtermStopsCleanlyAndRemovesRealmJson) {
  testkit::TempDir dir;
  RealmProcess realm(dir.path());
  ASSERT_TRUE(fs::exists(dir.path() / "realm.json"));
  int status = realm.Stop(SIGTERM);
  // The status is in the form of waitpid. An exit code can be read from it only if the process
  // ended by itself, not through the signal.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(fs::exists(dir.path() / "realm.json"));
}

TEST(RealmProcess, SigtermClosesOpenSessionsAsGoingAwayAndStillExitsCleanly) {
  testkit::TempDir dir;
  RealmProcess realm(dir.path());
  testkit::WsClient ws(realm.gamePort(), "/test");
  // The realm waits for the session's closing handshake, which this thread answers meanwhile.
  auto stopped = std::async(std::launch::async, [&] { return realm.Stop(SIGTERM); });
  // The test has sent no message, so the first thing to arrive must be the close.
  EXPECT_FALSE(ws.Receive().has_value());
  EXPECT_EQ(ws.closeCode(), 1001);
  const int status = stopped.get();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(fs::exists(dir.path() / "realm.json"));
}

TEST(RealmProcess, AdminCommandsUseTheAdminKeyOfTheDataDir) {
  testkit::TempDir dir;
  RealmProcess realm(dir.path());
  ASSERT_EQ(SignUp(realm, "hero@velmora.test").status, 200);

  EXPECT_EQ(Http(realm.cloudPort(), "GET", "/realm-admin/accounts").status, 401);
  // The file ends with a line break, which is not part of the key and could not stand in a header.
  std::string key = ReadFile(dir.path() / "admin.key");
  key.pop_back();
  EXPECT_EQ(
      Http(realm.cloudPort(), "GET", "/realm-admin/accounts", "", {"X-Admin-Key: " + key}).status,
      200);

  // The start value of -1 is none of the expected statuses, so a pass means that Admin really set
  // it.
  int status = -1;
  std::string accounts = Admin(dir.path(), {"accounts"}, &status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(accounts.find("hero@velmora.test"), std::string::npos) << accounts;
  // The request puts a reset mail into the outbox, which the next command lists.
  ASSERT_EQ(Http(realm.cloudPort(), "POST", "/v1/accounts/sendPasswordReset",
                 R"({"email":"hero@velmora.test"})")
                .status,
            200);
  std::string outbox = Admin(dir.path(), {"outbox"}, &status);
  EXPECT_NE(outbox.find("Subject: Choose a new Velmora password"), std::string::npos) << outbox;
  EXPECT_NE(outbox.find("/v1/accounts/resetPassword"), std::string::npos);

  Admin(dir.path(), {"set-remote", "AdsCount", "7"}, &status);
  EXPECT_EQ(status, 0);
  // The value is stored as text and shows up in the configuration that clients fetch without a
  // key.
  EXPECT_NE(Http(realm.cloudPort(), "GET", "/v1/remoteConfig").body.find(R"("AdsCount":"7")"),
            std::string::npos);
  // The command is well formed but its value is refused, so the status is 1; the unknown command
  // after it counts as wrong usage and gives 2.
  Admin(dir.path(), {"set-remote", "AdsCount", "many"}, &status);
  EXPECT_EQ(status, 1);
  Admin(dir.path(), {"frobnicate"}, &status);
  EXPECT_EQ(status, 2);

  // A wrong key in the data dir is refused by the running realm.
  WriteFileAtomically(dir.path() / "admin.key", "wrong\n");
  Admin(dir.path(), {"accounts"}, &status);
  EXPECT_EQ(status, 1);
}

// The words of a mail are taken as typed: brackets and commas in the title and a rewards list.
TEST(RealmProcess, AdminMailCarriesItsRewardsList) {
  testkit::TempDir dir;
  RealmProcess realm(dir.path());
  const std::string token = realm.SessionToken("mailed", "mailed@velmora.test");
  ASSERT_FALSE(token.empty());
  const std::string auth = "?token=" + token + "&accountId=mailed";
  int status = -1;
  const std::string out = Admin(dir.path(),
                                {"mail", "mailed", "[Winter] gifts, for you", "Thanks, traveller.",
                                 R"([{"type":"GOLD","count":10},{"type":"CRYSTAL","count":2}])"},
                                &status);
  EXPECT_EQ(status, 0) << out;
  // The mail is read back as the player would, over the game port with the session token, so the
  // whole way from command line to mailbox is covered.
  const auto mails = Http(realm.gamePort(), "GET", "/email/getEmail" + auth);
  ASSERT_EQ(mails.status, 200) << mails.body;
  EXPECT_NE(mails.body.find("[Winter] gifts, for you"), std::string::npos) << mails.body;
  EXPECT_NE(mails.body.find("Thanks, traveller."), std::string::npos) << mails.body;
  EXPECT_NE(mails.body.find("GOLD"), std::string::npos) << mails.body;
  EXPECT_NE(mails.body.find("CRYSTAL"), std::string::npos) << mails.body;

  // A rewards word that is not a JSON list is refused with the usage's status; nothing is sent.
  Admin(dir.path(), {"mail", "mailed", "t", "m", "[not json"}, &status);
  EXPECT_EQ(status, 2);
  // Here the message text is missing, which is wrong usage as well.
  Admin(dir.path(), {"mail", "mailed", "t"}, &status);
  EXPECT_EQ(status, 2);
}

TEST(RealmProcess, WritingAdminCommandsNeedARunningRealm) {
  testkit::TempDir dir;
  { RealmProcess realm(dir.path()); }
  // The realm has run once and stopped, so the folder holds its database and key. Listing commands
  // can read those directly, but these two need a process to talk to, and the status is 1 although
  // their words are correct.
  int status = -1;
  Admin(dir.path(), {"set-remote", "AdsCount", "7"}, &status);
  EXPECT_EQ(status, 1);
  Admin(dir.path(), {"restart-notice"}, &status);
  EXPECT_EQ(status, 1);
}

// Connects with TLS, returns the presented certificate (DER) and the answer to a request.
std::pair<std::string, std::string> TlsGet(std::uint16_t port, const std::string& target) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // A read gives up after 10 seconds, so a silent server fails the test instead of hanging it.
  timeval limit{10, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return {};
  // A fresh client context does not demand a verified chain, so the handshake goes through and the
  // caller can compare the pin itself.
  SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
  SSL* ssl = SSL_new(ctx);
  SSL_set_fd(ssl, fd);
  std::string der, answer;
  if (SSL_connect(ssl) == 1) {
    // This call hands over a reference of its own, which X509_free gives back below; that function
    // accepts null.
    X509* cert = SSL_get1_peer_certificate(ssl);
    // Starting from null makes i2d_X509 allocate the buffer, which then has to be released with
    // OPENSSL_free.
    unsigned char* bytes = nullptr;
    int n = cert != nullptr ? i2d_X509(cert, &bytes) : 0;
    if (n > 0) der.assign(reinterpret_cast<char*>(bytes), static_cast<std::size_t>(n));
    OPENSSL_free(bytes);
    X509_free(cert);
    // Asking for the connection to be closed is what ends the read loop below: it runs until
    // nothing more comes.
    std::string request = "GET " + target + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    SSL_write(ssl, request.data(), static_cast<int>(request.size()));
    char buffer[4096];
    int got = 0;
    while ((got = SSL_read(ssl, buffer, sizeof buffer)) > 0) answer.append(buffer, got);
  }
  // SSL_set_fd leaves the descriptor with its owner, so freeing the session does not close it and
  // that is done separately.
  SSL_free(ssl);
  SSL_CTX_free(ctx);
  ::close(fd);
  return {der, answer};
}

TEST(RealmProcess, TlsServesTheCertificateWhosePinItPrints) {
  testkit::TempDir dir;
  // Kept outside the scope to compare the first run's pin with that of the second.
  std::string pin;
  {
    RealmProcess realm(dir.path(), {"--tls"});
    pin = realm.Field("certificatePin");
    EXPECT_TRUE(realm.Field("serverURL").starts_with("https://127.0.0.1:"));
    EXPECT_TRUE(realm.Field("serverWS").starts_with("wss://127.0.0.1:"));
    auto [der, answer] = TlsGet(realm.gamePort(), "/nowhere");
    ASSERT_FALSE(der.empty());
    // The pin is worked out again from the certificate seen on the wire, so the printed one must
    // belong to the key really in use.
    EXPECT_EQ(PublicKeyPin(der), pin);
    EXPECT_EQ(testkit::ParseAnswer(answer).status, 404);
    // Plain HTTP to the TLS port gets no answer, and the realm keeps serving.
    EXPECT_EQ(Http(realm.gamePort(), "GET", "/nowhere").status, 0);
    EXPECT_EQ(testkit::ParseAnswer(TlsGet(realm.gamePort(), "/x").second).status, 404);
  }
  // The pin is upper-case hex of the DER public key, and stays across restarts.
  EXPECT_EQ(pin.find_first_not_of("0123456789ABCDEF"), std::string::npos);
  EXPECT_TRUE(pin.starts_with("3082010A02820101")) << pin;  // RSAPublicKey of a 2048-bit key
  // The same data folder is used, so an equal pin means the TLS key was kept rather than made
  // anew.
  RealmProcess again(dir.path(), {"--tls"});
  EXPECT_EQ(again.Field("certificatePin"), pin);
}

// A session token of a test player of the running realm, and the player's account id.
std::pair<std::string, std::string> PlayerSession(const RealmProcess& realm,
                                                  const std::string& name) {
  // The name becomes part of the server code, so different names can serve as different players.
  // There is no e-mail or password on this way in.
  const auto signIn = Http(realm.cloudPort(), "POST", "/v1/accounts/signInWithGameServices",
                           R"({"serverCode":"gs:)" + name + "\"}");
  rapidjson::Document d;
  d.Parse(signIn.body.c_str());
  if (!d.IsObject() || !d.HasMember("idToken") || !d.HasMember("uid")) {
    // The ASSERT macros work only in functions returning void, so a failure is recorded by hand
    // and an empty pair returned.
    ADD_FAILURE() << signIn.body;
    return {};
  }
  // The same exchange as in the sign-up test: the ID token goes in, the session token comes back
  // as the message.
  const auto exchange = Http(realm.gamePort(), "GET",
                             std::string("/Authorization/fbverification?token=") +
                                 d["idToken"].GetString() + "&language=English");
  const auto msg = velmora::DecodeAuthorization(exchange.body);
  if (!msg || !msg->message) {
    ADD_FAILURE() << exchange.body;
    return {};
  }
  return {*msg->message, d["uid"].GetString()};
}

TEST(RealmProcess, PlayersFeedbackIsStoredAndTheAdminCommandListsIt) {
  testkit::TempDir dir;
  RealmProcess realm(dir.path());
  const auto [token, uid] = PlayerSession(realm, "critic");
  // Both token and account id travel in the query, and the cases below reuse this target when only
  // the body is at fault.
  const std::string at = "/admin/feedback?token=" + token + "&accountId=" + uid;
  // The feedback address is a player's operation: the session token is all it needs.
  const auto sent = Http(realm.gamePort(), "POST", at, "The vendor's prices are steep.",
                         {"Content-Type: text/plain"});
  EXPECT_EQ(sent.status, 200) << sent.body;
  struct Refused {
    std::string target, body;
    int status;
  };
  // One digit too many spoils the session token and gives 401. With a good token the text itself
  // is judged: blank, 5000 characters long or not valid UTF-8, each gives 400.
  const Refused refused[] = {
      {"/admin/feedback?token=" + token + "0&accountId=" + uid, "forged", 401},
      {at, "   \n", 400},
      {at, std::string(5000, 'x'), 400},
      {at, "\xff\xfe", 400},
  };
  for (const auto& r : refused)
    EXPECT_EQ(Http(realm.gamePort(), "POST", r.target, r.body).status, r.status) << r.body;

  // A player's token is of no use for reading feedback: the listing wants the admin key, on the
  // game port too.
  EXPECT_EQ(Http(realm.gamePort(), "GET", "/realm-admin/feedback").status, 401);
  int status = -1;
  const std::string listed = Admin(dir.path(), {"feedback"}, &status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(listed.find("The vendor's prices are steep."), std::string::npos) << listed;
  EXPECT_NE(listed.find("from " + uid), std::string::npos) << listed;
  // Exactly one message is listed, so none of the four refused ones was stored.
  EXPECT_NE(listed.find("1 feedback message(s)"), std::string::npos) << listed;
  realm.Stop(SIGKILL);
  // Offline the command reads the database.
  EXPECT_NE(Admin(dir.path(), {"feedback"}).find("The vendor's prices are steep."),
            std::string::npos);
}

TEST(RealmProcess, SecretFilesAreTheOwnersAloneInAnOpenDataFolder) {
  testkit::TempDir dir;
  const fs::path open = dir.path() / "open";
  // The folder is made beforehand and opened to group and others, so the files cannot rely on
  // their folder to keep readers out.
  fs::create_directories(open);
  fs::permissions(open, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
  {
    RealmProcess realm(open);
    // A sign-in writes to the database, so the check covers files that have been in use.
    PlayerSession(realm, "keeper");
    // The check happens while the realm runs: SQLite removes the -wal and -shm files when the last
    // connection closes, and realm.json goes on a clean stop.
    for (const char* file : {"realm.db", "realm.db-wal", "realm.db-shm", "admin.key",
                             "idtoken-key.pem", "realm.json"}) {
      ASSERT_TRUE(fs::exists(open / file)) << file;
      EXPECT_EQ(fs::status(open / file).permissions() & fs::perms::all,
                fs::perms::owner_read | fs::perms::owner_write)
          << file;
    }
  }
  // Folders the realm makes are private whatever the folder above them allows.
  const fs::path nested = open / "a" / "b";
  { RealmProcess realm(nested); }
  for (const fs::path& folder : {open / "a", nested})
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all) << folder;
  // A database left readable by an older realm is narrowed on the next start.
  fs::permissions(nested / "realm.db", fs::perms::owner_read | fs::perms::owner_write |
                                           fs::perms::group_read | fs::perms::others_read);
  { RealmProcess realm(nested); }
  // The file was opened to group and others just before this start, so the narrower mode can only
  // come from the realm.
  EXPECT_EQ(fs::status(nested / "realm.db").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

}  // namespace
}  // namespace realm
