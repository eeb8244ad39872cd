/*
 * Drives the automation server over real loopback sockets and checks its answers as a client reads
 * them. The fixture registers a few commands and listens on a port the system picks. Its tests
 * connect clients and pass them a step that polls the server, so requests are accepted, run and
 * answered on the test's own thread. Nothing moves on the server side unless that step or a direct
 * poll runs. The last tests use a bare server to look at the address it binds and at the error for
 * a taken port.
 */
#include "engine/driver/Server.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "DriverClient.h"
#include "engine/driver/Driver.h"
#include "engine/log/Log.h"

using engine::driver::Request;
using engine::driver::Server;
using engine::driver::Value;
using velmora_test::DriverClient;

namespace {

class DriverServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::driver::RegisterCommand("echo", [](const Request& r) {
      Value v;
      // Passing the allocator makes rapidjson copy the characters, so the result does not depend
      // on how long the string from the request lives.
      v.SetString(r.String("text").c_str(), r.alloc());
      return v;
    });
    engine::driver::RegisterCommand("add", [](const Request& r) {
      // A missing "b" counts as 1: a=2 alone gives 3, a=2 with b=3 gives 5.
      return Value(r.Number("a") + r.OptNumber("b").value_or(1));
    });
    engine::driver::RegisterCommand(
        "boom", [](const Request&) -> Value { throw std::runtime_error("the handler broke"); });
    std::string error;
    // Port 0 lets the system choose a free port, so runs side by side do not collide; port() then
    // tells the real number.
    ASSERT_TRUE(server.Listen(0, error)) << error;
    ASSERT_NE(server.port(), 0);
  }
  std::function<void()> Pump() {
    return [this] {
      server.Poll(1);
    };
  }
  Server server;
};

TEST_F(DriverServerTest, AnswersCarryTheRequestIdAndResult) {
  DriverClient client(server.port());
  auto a = client.Call(R"({"id":1,"cmd":"echo","text":"hello"})", Pump());
  EXPECT_EQ(a["id"].GetInt(), 1);
  EXPECT_TRUE(a["ok"].GetBool());
  EXPECT_STREQ(a["result"].GetString(), "hello");

  // The id comes back in the type it was sent in, here a text instead of a number.
  auto b = client.Call(R"({"id":"x-2","cmd":"add","a":2,"b":3})", Pump());
  EXPECT_STREQ(b["id"].GetString(), "x-2");
  EXPECT_EQ(b["result"].GetDouble(), 5.0);

  // Without an id the answer still has the member, as null.
  auto c = client.Call(R"({"cmd":"add","a":2})", Pump());
  EXPECT_TRUE(c["id"].IsNull());
  EXPECT_EQ(c["result"].GetDouble(), 3.0);
}

TEST_F(DriverServerTest, MalformedRequestsGetAnErrorNamingTheProblemAndServingGoesOn) {
  struct Case {
    const char* request;
    const char* error;
  };
  // The cases run from text that does not parse, through a wrong shape and an unknown command, to
  // field errors and an exception thrown in a handler. One connection carries them all, so each
  // case also shows that the failure before it left the connection usable.
  const Case cases[] = {
      {R"({"id":1,"cmd":"echo")", "not valid JSON"},
      {R"([1,2,3])", "must be a JSON object"},
      {R"({"id":2})", "no \"cmd\""},
      {R"({"id":3,"cmd":7})", "no \"cmd\""},
      {R"({"id":4,"cmd":"fly"})", "unknown command \"fly\""},
      {R"({"id":5,"cmd":"echo"})", "missing field \"text\""},
      {R"({"id":6,"cmd":"echo","text":5})", "field \"text\" must be a text, not a number"},
      {R"({"id":7,"cmd":"add","a":1,"b":"two"})", "field \"b\" must be a number"},
      {R"({"id":8,"cmd":"boom"})", "the handler broke"},
  };
  DriverClient client(server.port());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request);
    auto a = client.Call(c.request, Pump());
    EXPECT_FALSE(a["ok"].GetBool());
    ASSERT_TRUE(a["error"].IsString());
    EXPECT_NE(std::string(a["error"].GetString()).find(c.error), std::string::npos)
        << a["error"].GetString();
  }
  auto ok = client.Call(R"({"id":9,"cmd":"echo","text":"still here"})", Pump());
  EXPECT_TRUE(ok["ok"].GetBool());
}

TEST_F(DriverServerTest, PipelinedAndSplitRequestsAreAnsweredInOrder) {
  DriverClient client(server.port());
  // The first send holds two whole requests and the start of a third, which the second send
  // completes. The "\r\n" ending and the blank line must produce no answers of their own, since
  // the loop expects ids 1, 2 and 3 on consecutive lines.
  client.Send(R"({"id":1,"cmd":"add","a":1})"
              "\n"
              R"({"id":2,"cmd":"add","a":2})"
              "\r\n\n"
              R"({"id":3,"cmd":"ad)");
  client.Send(R"(d","a":3})"
              "\n");
  for (int id = 1; id <= 3; ++id) {
    auto line = client.ReadLine(Pump());
    ASSERT_TRUE(line);
    rapidjson::Document d;
    d.Parse(line->c_str());
    EXPECT_EQ(d["id"].GetInt(), id);
    EXPECT_EQ(d["result"].GetDouble(), id + 1.0);
  }
}

TEST_F(DriverServerTest, ALastRequestWithoutNewlineIsAnsweredWhenThePeerEndsItsSide) {
  DriverClient client(server.port());
  client.Send(R"({"id":1,"cmd":"echo","text":"end"})");
  // Only the writing half is closed, so the client can still receive; the end of the stream takes
  // the place of the missing newline.
  client.ShutdownWrite();
  auto line = client.ReadLine(Pump());
  ASSERT_TRUE(line);
  EXPECT_NE(line->find("\"end\""), std::string::npos);
}

TEST_F(DriverServerTest, SeveralClientsAreServedAndAGoneClientDoesNotDisturbTheOthers) {
  DriverClient first(server.port());
  {
    // This client closes at the end of the scope without reading, after a single poll, while the
    // first client is still connected.
    DriverClient gone(server.port());
    gone.Send(R"({"id":1,"cmd":"echo","text":"never read"})"
              "\n");
    server.Poll(5);
  }
  DriverClient second(server.port());
  EXPECT_STREQ(first.Call(R"({"cmd":"echo","text":"a"})", Pump())["result"].GetString(), "a");
  EXPECT_STREQ(second.Call(R"({"cmd":"echo","text":"b"})", Pump())["result"].GetString(), "b");
}

TEST_F(DriverServerTest, AnswersNeverCarryARegisteredSecret) {
  engine::log::RegisterSecret("driver-secret-token");
  DriverClient client(server.port());
  // The echo command returns its text, so the secret would come straight back if answers were not
  // masked. Finding "t=***" shows that the text around it stays.
  client.Send(R"({"id":1,"cmd":"echo","text":"t=driver-secret-token"})"
              "\n");
  auto line = client.ReadLine(Pump());
  ASSERT_TRUE(line);
  EXPECT_EQ(line->find("driver-secret-token"), std::string::npos) << *line;
  EXPECT_NE(line->find("t=***"), std::string::npos) << *line;
}

// The local addresses of the listening TCP sockets on `port`, as the kernel lists them.
std::vector<std::string> ListeningAddresses(std::uint16_t port) {
  std::vector<std::string> found;
  std::ifstream in("/proc/net/tcp");
  std::string line;
  std::getline(in, line);  // header
  // The table writes each local address as hex address, colon and four upper-case hex digits of
  // port, so port 8080 is looked up as ":1F90". State 0A means listening.
  const std::string suffix = fmt::format(":{:04X}", port);
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state;
    fields >> slot >> local >> remote >> state;
    if (state == "0A" && local.size() > suffix.size() && local.ends_with(suffix)) {
      found.push_back(local.substr(0, local.size() - suffix.size()));
    }
  }
  return found;
}

// Comparing with a list of exactly one address also fails when the port listens on a second
// address or on the wildcard one.
TEST(DriverServer, ListensOnTheLoopbackAddressOnly) {
  Server server;
  std::string error;
  ASSERT_TRUE(server.Listen(0, error)) << error;
  // 127.0.0.1 in the kernel's byte order.
  EXPECT_EQ(ListeningAddresses(server.port()), std::vector<std::string>{"0100007F"});
}

TEST(DriverServer, ABusyPortIsReportedNamingTheAddress) {
  Server server;
  std::string error;
  ASSERT_TRUE(server.Listen(0, error)) << error;
  // The first server stays alive and keeps the port while the second tries to take it.
  Server again;
  EXPECT_FALSE(again.Listen(server.port(), error));
  EXPECT_NE(error.find("127.0.0.1:" + std::to_string(server.port())), std::string::npos) << error;
}

}  // namespace
