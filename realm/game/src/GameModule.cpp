#include "realm/game/GameModule.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <charconv>
#include <map>
#include <variant>

#include "client/net/Json.h"
#include "client/net/JsonReader.h"
#include "engine/log/Log.h"
#include "realm/game/Schema.h"
#include "realm/game/Views.h"
#include "realm/server/Database.h"

#ifndef VELMORA_REALM_DATA_DIR
#error "VELMORA_REALM_DATA_DIR must name the seed content folder"
#endif

namespace realm::game {

struct GameModule::Call {
  const Request& request;
  std::string accountId;
};

namespace {

const char* MethodName(Method m) {
  return m == Method::Get ? "GET" : "POST";
}

template <class I>
I Number(std::string_view v) {
  I n{};
  std::from_chars(v.data(), v.data() + v.size(), n);  // checked by ValidValue before
  return n;
}

std::string QueryValue(const Request& r, std::string_view key) {
  const std::string* v = r.Query(key);
  return v ? *v : std::string();
}

// The item a body names, or an error answer.
std::variant<velmora::Ptr<velmora::Item>, Response> ItemBody(const Request& r) {
  try {
    auto item = velmora::Decode<velmora::Item>(r.body);
    if (!item) return Response::Error(400, "bad_body", "The body must be the JSON of one Item.");
    return item;
  } catch (const velmora::DecodeError& e) {
    return Response::Error(400, "bad_body", std::string("The body is not an Item: ") + e.what());
  }
}

std::string CellsJson(const std::vector<Cell>& cells) {
  rapidjson::StringBuffer b;
  rapidjson::Writer<rapidjson::StringBuffer> w(b);
  w.StartArray();
  for (const auto& c : cells) {
    w.StartObject();
    w.Key("x");
    w.Int(c.x);
    w.Key("y");
    w.Int(c.y);
    w.Key("z");
    w.Int(0);
    w.EndObject();
  }
  w.EndArray();
  return b.GetString();
}

}  // namespace

std::filesystem::path GameModule::ContentDir(const std::filesystem::path& dataDir) {
  const auto own = dataDir / "game";
  return std::filesystem::is_directory(own) ? own : std::filesystem::path(VELMORA_REALM_DATA_DIR);
}

GameModule::GameModule(RealmContext& context)
    : context_(context),
      content_(LoadContent(ContentDir(context.dataDir))),
      mailbox_(context.db),
      heroes_(context.db, content_, mailbox_),
      sessions_(context.db),
      realtime_(context.sockets, sessions_, [this](std::string_view a) { return Hero(a); }),
      feedback_(context.db),
      names_(context.db) {
  Migrate(context_.db, kModuleName, SchemaSteps());
  names_.Migrate();

  static const std::map<std::string_view, Implementation> implemented = {
      {"GetInventory", &GameModule::Inventory},
      {"UpdateInventory", &GameModule::MoveItem},
      {"DeleteInventoryItem", &GameModule::DeleteItem},
      {"GetAllItem", &GameModule::VendorStock},
      {"GetWorldTiles", &GameModule::WorldTiles},
      {"GetTile", &GameModule::WorldTile},
      {"GetWorldTilesFog", &GameModule::ExploredCells},
      {"UpdateFogTiles", &GameModule::UpdateExploredCells},
      {"SendFeedback", &GameModule::SendFeedback},
      {"RenameCharacter", &GameModule::RenameCharacter},
  };
  for (const Operation& op : Operations()) {
    const auto it = implemented.find(op.name);
    const Implementation impl = it == implemented.end() ? nullptr : it->second;
    context_.router.Add(MethodName(op.method), std::string(op.path),
                        [this, &op, impl](const Request& r) { return Serve(op, impl, r); });
  }
  context_.router.Add("GET", "/Authorization/fbverification",
                      [this](const Request& r) { return Exchange(r); });
  context_.router.AddSocket("/test", realtime_.Handler());
  context_.router.Add("POST", "/realm-admin/restart-notice", [this](const Request&) {
    const int n = realtime_.RestartNotice();
    engine::log::Info("Restart notice sent to {} socket sessions", n);
    return Response::Json(200, "{\"notified\":" + std::to_string(n) + "}");
  });
  context_.router.Add("POST", "/realm-admin/mail",
                      [this](const Request& r) { return AdminMail(r); });
  context_.router.Add("GET", "/realm-admin/feedback",
                      [this](const Request& r) { return FeedbackList(r); });
  engine::log::Info("Game server ready: {} items, {} world tiles, {} monsters from {}",
                    content_.items.size(), content_.tiles.size(), content_.monsters.size(),
                    ContentDir(context_.dataDir).string());
}

Response GameModule::Serve(const Operation& op, Implementation impl, const Request& request) {
  const std::string token = QueryValue(request, "token");
  Call call{request, QueryValue(request, "accountId")};
  if (!sessions_.Belongs(token, call.accountId))
    return Response::Error(401, "bad_session",
                           "The session token does not belong to this account; sign in again.");
  for (const QueryKey& key : op.query) {
    const std::string* v = request.Query(key.key);
    if (v == nullptr)
      return Response::Error(400, "bad_parameter",
                             "The parameter " + std::string(key.key) + " is missing.");
    if (!ValidValue(key.kind, *v))
      return Response::Error(400, "bad_parameter",
                             "The parameter " + std::string(key.key) + " has a malformed value.");
  }
  if (impl == nullptr)
    return Response::Error(501, "not_available",
                           "The operation " + std::string(op.name) + " (" + std::string(op.path) +
                               ") is not available yet on this realm.");
  return (this->*impl)(call);
}

Response GameModule::Exchange(const Request& request) {
  const std::string* idToken = request.Query("token");
  if (idToken == nullptr || idToken->empty())
    return Response::Error(400, "bad_parameter",
                           "The parameter token (a cloud ID token) is missing.");
  velmora::AuthorizationMSG answer;
  const auto claims = context_.idTokens.Verify(*idToken);
  if (!claims || claims->uid.empty()) {
    engine::log::Warning("Token exchange refused: the ID token is forged, expired or foreign");
    answer.status = velmora::Code::ERROR;
    answer.message = "The sign-in could not be verified; sign in again.";
    return Response::Json(200, velmora::Encode(answer));
  }
  const std::int64_t now = context_.clock.NowSeconds();
  const std::string language = QueryValue(request, "language");
  if (heroes_.CreateIfMissing(claims->uid, language, now))
    engine::log::Info("New hero created for account {}", claims->uid);
  answer.status = velmora::Code::SUCCESS;
  answer.message = sessions_.Issue(claims->uid, now);
  return Response::Json(200, velmora::Encode(answer));
}

std::optional<velmora::VelmoraCharacter> GameModule::Hero(std::string_view accountId) const {
  const auto hero = heroes_.Hero(accountId);
  if (!hero) return std::nullopt;
  return MakeCharacter(content_, *hero, heroes_.Items(accountId), heroes_.Consumables(accountId));
}

Response GameModule::InventoryAnswer(std::string_view accountId) const {
  const velmora::List<velmora::Ptr<velmora::Item>> list =
      MakeItems(content_, heroes_.Items(accountId));
  return Response::Json(200, velmora::EncodeAs(list));
}

Response GameModule::Inventory(const Call& call) {
  return InventoryAnswer(call.accountId);
}

Response GameModule::MoveItem(const Call& call) {
  auto body = ItemBody(call.request);
  if (auto* error = std::get_if<Response>(&body)) return std::move(*error);
  const auto& item = std::get<velmora::Ptr<velmora::Item>>(body);
  const MoveResult r =
      heroes_.MoveItem(call.accountId, item->id, item->inventorycell, item->equipped);
  switch (r.status) {
    case MoveStatus::NotOwned:
      return Response::Error(403, "not_your_item",
                             "Item " + std::to_string(item->id) + " is not in your inventory.");
    case MoveStatus::CellOutOfRange:
      return Response::Error(
          400, "bad_cell",
          "Cell " + std::to_string(item->inventorycell) + " is outside your inventory.");
    case MoveStatus::RequirementsNotMet:
      return Response::Error(409, "requirements",
                             "Not enough character stats. Check item requirements.");
    case MoveStatus::Moved:
      break;
  }
  if (r.equipmentChanged) realtime_.PushHero(call.accountId);
  return InventoryAnswer(call.accountId);
}

Response GameModule::DeleteItem(const Call& call) {
  auto body = ItemBody(call.request);
  if (auto* error = std::get_if<Response>(&body)) return std::move(*error);
  const auto& item = std::get<velmora::Ptr<velmora::Item>>(body);
  const auto worn = heroes_.DeleteItem(call.accountId, item->id);
  if (!worn)
    return Response::Error(403, "not_your_item",
                           "Item " + std::to_string(item->id) + " is not in your inventory.");
  if (*worn) realtime_.PushHero(call.accountId);
  return InventoryAnswer(call.accountId);
}

Response GameModule::VendorStock(const Call& call) {
  const int id = Number<int>(QueryValue(call.request, "vendorId"));
  const auto vendor = content_.vendors.find(id);
  if (vendor == content_.vendors.end())
    return Response::Error(404, "no_vendor", "There is no vendor " + std::to_string(id) + ".");
  velmora::List<velmora::Ptr<velmora::Item>> list(std::in_place);
  for (auto templateId : vendor->second.items)
    if (const ItemTemplate* t = content_.Item(templateId)) list->push_back(MakeItem(*t, nullptr));
  return Response::Json(200, velmora::EncodeAs(list));
}

Response GameModule::WorldTiles(const Call&) {
  velmora::List<velmora::Ptr<velmora::WorldTileInfo>> list(std::in_place);
  for (const Tile& t : content_.tiles)
    list->push_back(std::make_shared<velmora::WorldTileInfo>(MakeTile(t, heroes_.Wins(t.id))));
  return Response::Json(200, velmora::EncodeAs(list));
}

Response GameModule::WorldTile(const Call& call) {
  const auto id = Number<std::int64_t>(QueryValue(call.request, "tile"));
  const Tile* t = content_.FindTile(id);
  if (t == nullptr)
    return Response::Error(404, "no_tile",
                           "There is no world location " + std::to_string(id) + ".");
  return Response::Json(200, velmora::Encode(MakeTile(*t, heroes_.Wins(t->id))));
}

Response GameModule::ExploredCells(const Call& call) {
  return Response::Json(200, CellsJson(heroes_.Explored(call.accountId)));
}

Response GameModule::UpdateExploredCells(const Call& call) {
  rapidjson::Document doc;
  std::string why;
  if (!velmora::ReadJson(call.request.body, doc, why))
    return Response::Error(400, "bad_body", "The body is not JSON: " + why + ".");
  if (!doc.IsArray())
    return Response::Error(400, "bad_body", "The body must be a JSON list of cells {x, y, z}.");
  std::vector<Cell> cells;
  for (rapidjson::SizeType i = 0; i < doc.Size(); ++i) {
    const auto& c = doc[i];
    const bool ok =
        c.IsObject() && c.HasMember("x") && c["x"].IsInt() && c.HasMember("y") && c["y"].IsInt();
    if (!ok)
      return Response::Error(400, "bad_body",
                             "Cell " + std::to_string(i) + " needs integer members x and y.");
    const Cell cell{c["x"].GetInt(), c["y"].GetInt()};
    if (!content_.map.Contains(cell.x, cell.y))
      return Response::Error(400, "bad_cell",
                             "Cell (" + std::to_string(cell.x) + ", " + std::to_string(cell.y) +
                                 ") lies outside the world map.");
    cells.push_back(cell);
  }
  heroes_.AddExplored(call.accountId, cells);
  return Response::Json(200, "true");
}

Response GameModule::SendFeedback(const Call& call) {
  const std::string& message = call.request.body;
  if (const std::string why = FeedbackBox::Refusal(message); !why.empty())
    return Response::Error(400, "bad_feedback", why);
  const auto id = feedback_.Store(call.accountId, message, context_.clock.NowSeconds());
  engine::log::Info("Feedback {} received from account {} ({} bytes)", id, call.accountId,
                    message.size());
  return Response::Json(200, "{\"stored\":true}");
}

Response GameModule::RenameCharacter(const Call& call) {
  // Refusals carry the realm's error form and, for the client's rename window, a ResponseBase.
  const auto refuse = [](int status, std::string_view code, std::string_view text) {
    rapidjson::StringBuffer b;
    rapidjson::Writer<rapidjson::StringBuffer> w(b);
    w.StartObject();
    w.Key("error");
    w.String(code.data(), static_cast<rapidjson::SizeType>(code.size()));
    w.Key("message");
    w.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
    w.Key("code");
    w.String("ERROR");
    w.Key("description");
    w.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
    w.EndObject();
    return Response::Json(status, b.GetString());
  };
  if (call.request.body != call.accountId)
    return refuse(400, "bad_body", "The body must be your account id.");
  const RenameStatus status = names_.Rename(call.accountId, QueryValue(call.request, "name"));
  if (status != RenameStatus::Renamed) {
    const RenameRefusal r = HeroNames::Refusal(status);
    return refuse(r.status, r.code, r.text);
  }
  engine::log::Info("Account {} named its hero", call.accountId);
  realtime_.PushHero(call.accountId);
  velmora::ResponseBase answer;
  answer.code = velmora::Code::SUCCESS;
  return Response::Json(200, velmora::Encode(answer));
}

Response GameModule::FeedbackList(const Request&) const {
  rapidjson::StringBuffer b;
  rapidjson::Writer<rapidjson::StringBuffer> w(b);
  w.StartArray();
  for (const FeedbackEntry& e : feedback_.All()) {
    w.StartObject();
    w.Key("id");
    w.Int64(e.id);
    w.Key("accountId");
    w.String(e.accountId);
    w.Key("message");
    w.String(e.message);
    w.Key("receivedAt");
    w.Int64(e.receivedAt);
    w.EndObject();
  }
  w.EndArray();
  return Response::Json(200, b.GetString());
}

Response GameModule::AdminMail(const Request& request) {
  rapidjson::Document doc;
  std::string why;
  if (!velmora::ReadJson(request.body, doc, why))
    return Response::Error(400, "bad_body", "The body is not JSON: " + why + ".");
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
        return r.HasMember(key) && r[key].IsInt64() ? r[key].GetInt64() : 0;
      };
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
  if (!heroes_.Hero(*account))
    return Response::Error(404, "no_hero", "Account " + *account + " has no hero yet.");
  const auto id = mailbox_.Send(*account, letter, context_.clock.NowSeconds());
  return Response::Json(200, "{\"id\":" + std::to_string(id) + "}");
}

}  // namespace realm::game
