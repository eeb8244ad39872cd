/*
 * Runs a whole realm in one process: one event loop drives a game server and a cloud server that
 * share a database, a clock and an admin key. Setup goes from files to servers to modules, and
 * only then is the address published, in realm.json and on standard output. The loop then runs
 * until a stop signal has been handled, after which realm.json is removed.
 */
#include "RealmProcess.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <unistd.h>

#include <cctype>
#include <iostream>

#include "base/Log.h"
#include "realm/cloud/CloudModule.h"
#include "realm/server/Clock.h"
#include "realm/server/Database.h"
#include "realm/server/Encoding.h"
#include "realm/server/HttpServer.h"
#include "realm/server/IdTokens.h"
#include "realm/server/SecretFile.h"
#include "realm/server/TlsCertificate.h"
#ifdef VELMORA_REALM_WITH_GAME
#include "realm/game/GameModule.h"
#endif

namespace realm {

namespace fs = std::filesystem;

namespace {

// The key file is written with a final newline; the admin command trims its copy too, so both
// sides hold the same key.
std::string Trimmed(std::string s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
  return s;
}

// The result is a single line, so a reader of standard output can take it as one record. The pin
// is empty when TLS is off.
std::string ListeningLine(const std::string& serverURL, const std::string& serverWS,
                          const std::string& cloudURL, const std::string& pin, int pid) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
  w.StartObject();
  w.Key("event");
  w.String("listening");
  w.Key("serverURL");
  w.String(serverURL);
  w.Key("serverWS");
  w.String(serverWS);
  w.Key("cloudURL");
  w.String(cloudURL);
  w.Key("certificatePin");
  w.String(pin);
  w.Key("pid");
  w.Int(pid);
  w.EndObject();
  return buffer.GetString();
}

}  // namespace

// Blocks until the realm stops.
int RunRealm(const RealmOptions& options) {
  // The folders the realm makes hold keys: only their owner may enter them.
  CreatePrivateFolders(options.dataDir);

  // Declared ahead of the servers and modules that use its handle, so it is destroyed after them.
  Database database(options.dataDir / "realm.db");
  Clock clock;
  IdTokens idTokens(options.dataDir, clock);
  std::string adminKey = Trimmed(
      ReadOrCreateSecretFile(options.dataDir / "admin.key", [] { return RandomToken() + "\n"; }));

  EventLoop loop;
  Router gameRouter;
  Router cloudRouter;
  // Both routers take the same key, since admin commands go to either server.
  gameRouter.SetAdminKey(adminKey);
  cloudRouter.SetAdminKey(adminKey);

  ServerOptions gameOptions;
  gameOptions.port = options.port;
  std::string pin;
  if (options.tls) {
    TlsCertificate tls = LoadOrCreateTlsCertificate(options.dataDir);
    gameOptions.certificateFile = tls.certificateFile;
    gameOptions.keyFile = tls.keyFile;
    pin = tls.publicKeyPin;
  }
  ServerOptions cloudOptions;
  cloudOptions.port = options.cloudPort;
  // Crash-log batches and analytics may be larger than a game request.
  cloudOptions.maxBodyBytes = 8u << 20;

  HttpServer gameServer(loop, gameRouter, gameOptions);
  HttpServer cloudServer(loop, cloudRouter, cloudOptions);

  const std::string host = "127.0.0.1:";
  // The port is asked of the server, not taken from the options, so the published address is the
  // one really in use.
  std::string serverURL =
      (options.tls ? "https://" : "http://") + host + std::to_string(gameServer.port());
  std::string serverWS =
      (options.tls ? "wss://" : "ws://") + host + std::to_string(gameServer.port()) + "/test";
  // The cloud server gets no certificate, so its address is plain http even when options.tls is
  // set.
  std::string cloudURL = "http://" + host + std::to_string(cloudServer.port());

  // Without VELMORA_REALM_WITH_GAME nothing reads this context, hence the attribute.
  [[maybe_unused]] RealmContext gameContext{database.handle(), gameRouter, gameServer, idTokens,
                                            options.dataDir,   clock,      serverURL,  cloudURL};
  RealmContext cloudContext{database.handle(), cloudRouter, cloudServer, idTokens,
                            options.dataDir,   clock,       serverURL,   cloudURL};
  cloud::CloudOptions storeOptions;
  storeOptions.storageDir = options.storageDir;
  storeOptions.bundleDir = options.bundleDir;
  cloud::CloudModule cloudModule(cloudContext, storeOptions);
#ifdef VELMORA_REALM_WITH_GAME
  game::GameModule gameModule(gameContext);  // the game server: exchange, operations, "/test"
  // Five ticks a second, on the same loop that serves requests, so a slow Tick delays both
  // servers.
  loop.Every(std::chrono::milliseconds(200), [&gameModule] { gameModule.Tick(); });
#endif

  // Signals are caught before anyone learns the address, so a stop request is never lost.
  loop.StopOnSignals(
      [&] {
        // Both servers start closing together; the second callback reports true once neither has
        // an open session.
        gameServer.Shutdown();
        cloudServer.Shutdown();
      },
      [&] { return gameServer.OpenSessions() == 0 && cloudServer.OpenSessions() == 0; });

  std::string line = ListeningLine(serverURL, serverWS, cloudURL, pin, static_cast<int>(getpid()));
  // Written before the line is printed, so whoever reads that line already finds the file. Only
  // the owner may read it.
  WriteFileAtomically(options.dataDir / "realm.json", line + "\n",
                      fs::perms::owner_read | fs::perms::owner_write);
  // endl flushes, so a parent process reading through a pipe gets the line at once.
  std::cout << line << std::endl;
  base::log::Info("Realm serving {} and cloud {}; data in {}", serverURL, cloudURL,
                  options.dataDir.string());

  loop.Run();
  // The admin command takes a missing file to mean that the realm is stopped.
  fs::remove(options.dataDir / "realm.json");
  base::log::Info("Realm stopped.");
  return 0;
}

}  // namespace realm
