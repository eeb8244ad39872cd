// The world map operations: the tiles with their win counters, one tile, a hero's explored cells
// of the fog of war (grown only from their edge) and the position reports of party members.
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "protocol/Json.h"
#include "protocol/JsonReader.h"
#include "realm/game/GameRoutes.h"
#include "realm/game/Views.h"
#include "realm/game/WorldRules.h"

namespace realm::game {

namespace {

// Writes a bare list such as [{"x":1,"y":2,"z":0}]. UpdateExploredCells accepts the same shape
// back. No cells give [].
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
    // Cell has no third coordinate, so z is a constant.
    w.Int(0);
    w.EndObject();
  }
  w.EndArray();
  return b.GetString();
}

// The caller must have made sure that object is a JSON object, since HasMember demands one.
// HasMember also has to come before the index, because looking up an absent key is an assertion
// failure in rapidjson. A number with a fraction or beyond 32 bits does not count as an integer.
bool IsInt(const rapidjson::Value& object, const char* key) {
  return object.HasMember(key) && object[key].IsInt();
}

// Runs one win query per tile, so the cost grows with the size of the map.
Response WorldTiles(const Game& game) {
  velmora::List<velmora::Ptr<velmora::WorldTileInfo>> list(std::in_place);
  for (const Tile& t : game.content.tiles)
    list->push_back(std::make_shared<velmora::WorldTileInfo>(MakeTile(t, game.world.Wins(t.id))));
  return Response::Json(200, velmora::EncodeAs(list));
}

// The id comes from the request, so an unknown one is an ordinary outcome and is answered with
// 404.
Response WorldTile(const Game& game, const OperationCall& call) {
  const auto id = call.Int64("tile");
  const Tile* t = game.content.FindTile(id);
  if (t == nullptr)
    return Response::Error(404, "no_tile",
                           "There is no world location " + std::to_string(id) + ".");
  return Response::Json(200, velmora::Encode(MakeTile(*t, game.world.Wins(t->id))));
}

// Works in three stages: read every cell, let CheckExplored judge the whole list, then store.
// Nothing is stored before the last stage, so a list with one bad cell leaves the explored land
// unchanged. An empty list passes and adds nothing.
Response UpdateExploredCells(Game& game, const OperationCall& call) {
  rapidjson::Document doc;
  std::string why;
  if (!velmora::ReadJson(call.request.body, doc, why))
    return Response::Error(400, "bad_body", "The body is not JSON: " + why + ".");
  if (!doc.IsArray())
    return Response::Error(400, "bad_body", "The body must be a JSON list of cells {x, y, z}.");
  std::vector<Cell> cells;
  for (rapidjson::SizeType i = 0; i < doc.Size(); ++i) {
    // Cells are checked before GetInt is called on them, and the message names the index, counted
    // from 0. A z member is ignored.
    const auto& c = doc[i];
    if (!c.IsObject() || !IsInt(c, "x") || !IsInt(c, "y"))
      return Response::Error(400, "bad_body",
                             "Cell " + std::to_string(i) + " needs integer members x and y.");
    cells.push_back({c["x"].GetInt(), c["y"].GetInt()});
  }
  const ExploreVerdict verdict =
      CheckExplored(game.content.map, game.heroes.Explored(call.accountId), cells);
  // A cell outside the map can never become valid and gets 400. An unreachable one clashes only
  // with what is explored so far, hence 409: the same report may succeed later.
  switch (verdict.refusal) {
    case WorldRefusal::OffMap:
      return Response::Error(400, "bad_cell", verdict.Reason());
    case WorldRefusal::Unreachable:
      return Response::Error(409, "unreachable_cell", verdict.Reason());
    case WorldRefusal::None:
      break;
  }
  // Only verdict.added is stored, which holds neither cells known before nor repeats.
  game.heroes.AddExplored(call.accountId, verdict.added);
  return Response::Json(200, "true");
}

// Accepts a position only on a cell the account has already explored, so a client must report new
// cells through UpdateFogTiles before it reports standing on one.
Response UpdatePosition(Game& game, const OperationCall& call) {
  rapidjson::Document doc;
  std::string why;
  if (!velmora::ReadJson(call.request.body, doc, why))
    return Response::Error(400, "bad_body", "The body is not JSON: " + why + ".");
  if (!doc.IsObject() || !IsInt(doc, "x") || !IsInt(doc, "y"))
    return Response::Error(400, "bad_body",
                           "The body must be the JSON of a WorldPosition with integer x and y.");
  const Cell cell{doc["x"].GetInt(), doc["y"].GetInt()};
  const WorldRefusal refusal =
      CheckPosition(game.content.map, game.heroes.Explored(call.accountId), cell);
  if (refusal == WorldRefusal::OffMap)
    return Response::Error(400, "bad_cell", PositionReason(refusal, cell));
  if (refusal == WorldRefusal::Unreachable)
    return Response::Error(409, "unexplored_cell", PositionReason(refusal, cell));
  // The time comes from the realm's clock, not from the request. SetPosition also tells the
  // listener, if one is set, so it must stay behind both refusals.
  game.world.SetPosition(call.accountId, cell, game.realm.clock.NowSeconds());
  return Response::Json(200, "true");
}

}  // namespace

// The handlers keep a reference to game, so game must outlive the routes.
void RegisterWorldOperations(Game& game, OperationRoutes& routes) {
  routes.Handle("GetWorldTiles", [&game](const OperationCall&) { return WorldTiles(game); });
  routes.Handle("GetTile", [&game](const OperationCall& call) { return WorldTile(game, call); });
  routes.Handle("GetWorldTilesFog", [&game](const OperationCall& call) {
    return Response::Json(200, CellsJson(game.heroes.Explored(call.accountId)));
  });
  routes.Handle("UpdateFogTiles",
                [&game](const OperationCall& call) { return UpdateExploredCells(game, call); });
  routes.Handle("UpdatePosition",
                [&game](const OperationCall& call) { return UpdatePosition(game, call); });
}

}  // namespace realm::game
