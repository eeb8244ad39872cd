// The world map's operations of the game module: the special tiles with their win counters, a
// hero's explored cells and the position reports of party members.
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <charconv>
#include <string>

#include "GameCall.h"
#include "client/net/Json.h"
#include "realm/game/GameModule.h"
#include "realm/game/Views.h"
#include "realm/game/WorldRules.h"

namespace realm::game {
namespace {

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

bool IsInt(const rapidjson::Value& object, const char* key) {
  return object.HasMember(key) && object[key].IsInt();
}

}  // namespace

Response GameModule::WorldTiles(const Call&) {
  velmora::List<velmora::Ptr<velmora::WorldTileInfo>> list(std::in_place);
  for (const Tile& t : content_.tiles)
    list->push_back(std::make_shared<velmora::WorldTileInfo>(MakeTile(t, world_.Wins(t.id))));
  return Response::Json(200, velmora::EncodeAs(list));
}

Response GameModule::WorldTile(const Call& call) {
  const std::string* text = call.request.Query("tile");
  std::int64_t id = 0;
  if (text) std::from_chars(text->data(), text->data() + text->size(), id);  // checked before
  const Tile* t = content_.FindTile(id);
  if (t == nullptr)
    return Response::Error(404, "no_tile",
                           "There is no world location " + std::to_string(id) + ".");
  return Response::Json(200, velmora::Encode(MakeTile(*t, world_.Wins(t->id))));
}

Response GameModule::ExploredCells(const Call& call) {
  return Response::Json(200, CellsJson(heroes_.Explored(call.accountId)));
}

Response GameModule::UpdateExploredCells(const Call& call) {
  rapidjson::Document doc;
  doc.Parse(call.request.body.c_str(), call.request.body.size());
  if (doc.HasParseError() || !doc.IsArray())
    return Response::Error(400, "bad_body", "The body must be a JSON list of cells {x, y, z}.");
  std::vector<Cell> cells;
  for (rapidjson::SizeType i = 0; i < doc.Size(); ++i) {
    const auto& c = doc[i];
    if (!c.IsObject() || !IsInt(c, "x") || !IsInt(c, "y"))
      return Response::Error(400, "bad_body",
                             "Cell " + std::to_string(i) + " needs integer members x and y.");
    cells.push_back({c["x"].GetInt(), c["y"].GetInt()});
  }
  const ExploreVerdict verdict =
      CheckExplored(content_.map, heroes_.Explored(call.accountId), cells);
  switch (verdict.refusal) {
    case WorldRefusal::OffMap:
      return Response::Error(400, "bad_cell", verdict.Reason());
    case WorldRefusal::Unreachable:
      return Response::Error(409, "unreachable_cell", verdict.Reason());
    case WorldRefusal::None:
      break;
  }
  heroes_.AddExplored(call.accountId, verdict.added);
  return Response::Json(200, "true");
}

Response GameModule::UpdatePosition(const Call& call) {
  rapidjson::Document doc;
  doc.Parse(call.request.body.c_str(), call.request.body.size());
  if (doc.HasParseError() || !doc.IsObject() || !IsInt(doc, "x") || !IsInt(doc, "y"))
    return Response::Error(400, "bad_body",
                           "The body must be the JSON of a WorldPosition with integer x and y.");
  const Cell cell{doc["x"].GetInt(), doc["y"].GetInt()};
  const WorldRefusal refusal = CheckPosition(content_.map, heroes_.Explored(call.accountId), cell);
  if (refusal == WorldRefusal::OffMap)
    return Response::Error(400, "bad_cell", PositionReason(refusal, cell));
  if (refusal == WorldRefusal::Unreachable)
    return Response::Error(409, "unexplored_cell", PositionReason(refusal, cell));
  world_.SetPosition(call.accountId, cell, context_.clock.NowSeconds());
  return Response::Json(200, "true");
}

}  // namespace realm::game
