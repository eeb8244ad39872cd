/*
 * Builds the game server's parts, connects them to the router and answers its main HTTP requests.
 * The constructor loads content, migrates the schema, lets each subsystem register its handlers
 * and then gives every protocol operation a route into Serve. A client first trades an ID token
 * for a session token in Exchange, then sends that token with its account id on each operation,
 * where Serve checks both before calling the handler. AdminMail is a separate path that sends a
 * letter, with optional rewards, to one account.
 */
#include "realm/game/GameModule.h"

#include <rapidjson/document.h>

#include <map>

#include "base/Log.h"
#include "protocol/Json.h"
#include "protocol/JsonReader.h"
#include "realm/game/Schema.h"
#include "realm/server/Database.h"

#ifndef VELMORA_REALM_DATA_DIR
#error "VELMORA_REALM_DATA_DIR must name the seed content folder"
#endif

namespace realm::game {

namespace {

// A missing key and an empty value look the same here; use Query directly where the difference
// matters.
std::string QueryValue(const Request& r, std::string_view key) {
  const std::string* v = r.Query(key);
  return v ? *v : std::string();
}

}  // namespace

// A "game" folder in the data directory replaces the seed folder as a whole. Only one of the two
// paths is returned, so an own folder must hold the full content.
std::filesystem::path GameModule::ContentDir(const std::filesystem::path& dataDir) {
  const auto own = dataDir / "game";
  return std::filesystem::is_directory(own) ? own : std::filesystem::path(VELMORA_REALM_DATA_DIR);
}

// Members are built in the order the class declares them, and content_ must come before the parts
// that take it. The two lambdas read game_, which is built after realtime_ and battles_, so
// neither constructor may call its lambda; they are for use once construction is over.
GameModule::GameModule(RealmContext& context)
    : context_(context),
      content_(LoadContent(ContentDir(context.dataDir))),
      mailbox_(context.db, &content_),
      heroes_(context.db, content_, mailbox_),
      world_(context.db),
      sessions_(context.db),
      realtime_(context.sockets, sessions_, [this](std::string_view a) { return game_.Hero(a); }),
      battles_(context.db, content_, context.clock, realtime_,
               [this](std::string_view a) { return game_.StoredHero(a); }),
      game_{context, content_, mailbox_, heroes_, sessions_, realtime_, world_, battles_, hooks_} {
  // Runs before the registrations and Resume, so they can count on the game's tables.
  Migrate(context_.db, kModuleName, SchemaSteps());

  // Each subsystem registers the handlers of its operations.
  RegisterInventoryOperations(game_, routes_);
  RegisterTradeOperations(game_, routes_);
  RegisterWorldOperations(game_, routes_);
  RegisterFeedbackOperations(game_, routes_);
  RegisterHeroNameOperations(game_, routes_);
  RegisterBattleOperations(game_, routes_);
  RegisterBattleItemOperations(game_, routes_);
  RegisterBattleRegistrationOperations(game_, routes_);
  RegisterSkillBranchOperations(game_, routes_);
  RegisterCharacterOperations(game_, routes_);
  RegisterAvatarOperations(game_, routes_);
  RegisterRewardOperations(game_, routes_);
  RegisterSocialOperations(game_, routes_);
  RegisterMailOperations(game_, routes_);
  // Waits until game_ is complete, because the hero lookup given to battles_ goes through it.
  battles_.Resume();

  // Operations without a handler get a route too, and Serve answers those with 501. The lambda
  // keeps a reference to op, so Operations() has to return a table that outlives the router.
  for (const velmora::protocol::Operation& op : velmora::protocol::Operations()) {
    context_.router.Add(velmora::protocol::MethodName(op.method), std::string(op.path),
                        [this, &op](const Request& r) { return Serve(op, r); });
  }
  // Added outside the operation loop because the caller has no session yet, and Serve would turn
  // it away with 401.
  context_.router.Add("GET", "/Authorization/fbverification",
                      [this](const Request& r) { return Exchange(r); });
  context_.router.AddSocket("/test", realtime_.Handler());
  context_.router.Add("POST", "/realm-admin/restart-notice", [this](const Request&) {
    const int n = realtime_.RestartNotice();
    base::log::Info("Restart notice sent to {} socket sessions", n);
    return Response::Json(200, "{\"notified\":" + std::to_string(n) + "}");
  });
  context_.router.Add("POST", "/realm-admin/mail",
                      [this](const Request& r) { return AdminMail(r); });
  base::log::Info("Game server ready: {} items, {} world tiles, {} monsters from {}",
                  content_.items.size(), content_.tiles.size(), content_.monsters.size(),
                  ContentDir(context_.dataDir).string());
}

// Checks run in a fixed order: session, query values, handler. Handlers rely on every query key in
// their operation's row being present and well formed, which is why the getters of OperationCall
// report no errors.
Response GameModule::Serve(const velmora::protocol::Operation& op, const Request& request) {
  const std::string token = QueryValue(request, "token");
  const OperationCall call{request, QueryValue(request, "accountId"), op};
  // The token must match the given account, so a live token sent with another account's id is
  // refused. Missing values arrive as empty strings.
  if (!sessions_.Belongs(token, call.accountId))
    return Response::Error(401, "bad_session",
                           "The session token does not belong to this account; sign in again.");
  for (const velmora::protocol::QueryKey& key : op.query) {
    const std::string* v = request.Query(key.key);
    if (v == nullptr)
      return Response::Error(400, "bad_parameter",
                             "The parameter " + std::string(key.key) + " is missing.");
    if (!velmora::protocol::ValidValue(key.kind, *v))
      return Response::Error(400, "bad_parameter",
                             "The parameter " + std::string(key.key) + " has a malformed value.");
  }
  const OperationHandler* handler = routes_.Find(op.name);
  if (handler == nullptr)
    return Response::Error(501, "not_available",
                           "The operation " + std::string(op.name) + " (" + std::string(op.path) +
                               ") is not available yet on this realm.");
  return (*handler)(call);
}

// A missing token is a 400, but a token that fails verification is answered with HTTP 200 and
// Code::ERROR in the body, so clients must read the status field. On success the message field
// carries the new session token.
Response GameModule::Exchange(const Request& request) {
  const std::string* idToken = request.Query("token");
  if (idToken == nullptr || idToken->empty())
    return Response::Error(400, "bad_parameter",
                           "The parameter token (a cloud ID token) is missing.");
  velmora::AuthorizationMSG answer;
  const auto claims = context_.idTokens.Verify(*idToken);
  if (!claims || claims->uid.empty()) {
    base::log::Warning("Token exchange refused: the ID token is forged, expired or foreign");
    answer.status = velmora::Code::ERROR;
    answer.message = "The sign-in could not be verified; sign in again.";
    return Response::Json(200, velmora::Encode(answer));
  }
  const std::int64_t now = context_.clock.NowSeconds();
  const std::string language = QueryValue(request, "language");
  // The hero is created before the session is issued, so the first operation after sign-in finds
  // one.
  if (heroes_.CreateIfMissing(claims->uid, language, now))
    base::log::Info("New hero created for account {}", claims->uid);
  answer.status = velmora::Code::SUCCESS;
  answer.message = sessions_.Issue(claims->uid, now);
  // Comes after hero and session are in place, so the hooks can use both; they run before the
  // answer is returned.
  hooks_.NotifySignedIn(claims->uid, now);
  return Response::Json(200, velmora::Encode(answer));
}

// Checks the complete letter before sending anything: one bad reward refuses the whole request, so
// no partial letter is ever stored.
Response GameModule::AdminMail(const Request& request) {
  rapidjson::Document doc;
  std::string why;
  if (!velmora::ReadJson(request.body, doc, why))
    return Response::Error(400, "bad_body", "The body is not JSON: " + why + ".");
  // Gives nullopt for a missing key, a value that is not a string, or a body that is not an
  // object. Since the three required fields go through it, doc is known to be an object by the
  // time HasMember("rewards") is called, which RapidJSON requires.
  const auto text = [&](const char* key) -> std::optional<std::string> {
    if (!doc.IsObject() || !doc.HasMember(key) || !doc[key].IsString()) return std::nullopt;
    return std::string(doc[key].GetString(), doc[key].GetStringLength());
  };
  const auto account = text("accountId");
  const auto title = text("title");
  const auto message = text("message");
  if (!account || !title || !message)
    return Response::Error(400, "bad_body",
                           "Send {\"accountId\", \"title\", \"message\", \"rewards\"?: [{\"type\": "
                           "\"GOLD\", \"count\": 10}, {\"type\": \"ITEM\", \"item\": 1001}]}.");
  MailDef letter{*title, *message, {}};
  if (doc.HasMember("rewards")) {
    if (!doc["rewards"].IsArray())
      return Response::Error(400, "bad_body", "rewards must be a list.");
    for (const auto& r : doc["rewards"].GetArray()) {
      const auto type = r.IsObject() && r.HasMember("type") && r["type"].IsString()
                            ? velmora::EnumFromName<velmora::DropType>(r["type"].GetString())
                            : std::nullopt;
      if (!type)
        return Response::Error(400, "bad_body",
                               "Each reward needs a type: ITEM, GOLD, CONSUMABLES or CRYSTAL.");
      MailReward w;
      w.type = velmora::EnumValue(*type);
      const auto id = [&](const char* key) -> std::int64_t {
        // A missing or non-integer id becomes 0, which the content checks below then look up like
        // any other id.
        return r.HasMember(key) && r[key].IsInt64() ? r[key].GetInt64() : 0;
      };
      // The count is optional: {"type": "GOLD"} gives 1. A count that is not an int, such as "5"
      // in quotes, also falls back to 1, while 0 or less is refused.
      w.count = r.HasMember("count") && r["count"].IsInt() ? r["count"].GetInt() : 1;
      w.item = id("item");
      w.consumable = id("consumable");
      if (w.count < 1)
        return Response::Error(400, "bad_body", "A reward's count must be at least 1.");
      if (*type == velmora::DropType::ITEM && !content_.Item(w.item))
        return Response::Error(400, "bad_body", "No item template " + std::to_string(w.item) + ".");
      if (*type == velmora::DropType::CONSUMABLES && !content_.consumables.contains(w.consumable))
        return Response::Error(400, "bad_body",
                               "No consumable " + std::to_string(w.consumable) + ".");
      letter.rewards.push_back(w);
    }
  }
  // Checked last, so a malformed letter gets its 400 even when the account has no hero.
  if (!heroes_.Hero(*account))
    return Response::Error(404, "no_hero", "Account " + *account + " has no hero yet.");
  const auto id = mailbox_.Send(*account, letter, context_.clock.NowSeconds());
  return Response::Json(200, "{\"id\":" + std::to_string(id) + "}");
}

}  // namespace realm::game
