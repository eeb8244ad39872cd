// The world map operations: the tiles, one tile, and the explored cells of the fog of war.
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "protocol/Json.h"
#include "protocol/JsonReader.h"
#include "realm/game/GameRoutes.h"
#include "realm/game/Views.h"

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

Response WorldTiles(const Game& game) {
  velmora::List<velmora::Ptr<velmora::WorldTileInfo>> list(std::in_place);
  for (const Tile& t : game.content.tiles)
    list->push_back(std::make_shared<velmora::WorldTileInfo>(MakeTile(t, game.heroes.Wins(t.id))));
  return Response::Json(200, velmora::EncodeAs(list));
}

Response WorldTile(const Game& game, const OperationCall& call) {
  const auto id = call.Int64("tile");
  const Tile* t = game.content.FindTile(id);
  if (t == nullptr)
    return Response::Error(404, "no_tile",
                           "There is no world location " + std::to_string(id) + ".");
  return Response::Json(200, velmora::Encode(MakeTile(*t, game.heroes.Wins(t->id))));
}

Response UpdateExploredCells(Game& game, const OperationCall& call) {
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
    if (!game.content.map.Contains(cell.x, cell.y))
      return Response::Error(400, "bad_cell",
                             "Cell (" + std::to_string(cell.x) + ", " + std::to_string(cell.y) +
                                 ") lies outside the world map.");
    cells.push_back(cell);
  }
  game.heroes.AddExplored(call.accountId, cells);
  return Response::Json(200, "true");
}

}  // namespace

void RegisterWorldOperations(Game& game, OperationRoutes& routes) {
  routes.Handle("GetWorldTiles", [&game](const OperationCall&) { return WorldTiles(game); });
  routes.Handle("GetTile", [&game](const OperationCall& call) { return WorldTile(game, call); });
  routes.Handle("GetWorldTilesFog", [&game](const OperationCall& call) {
    return Response::Json(200, CellsJson(game.heroes.Explored(call.accountId)));
  });
  routes.Handle("UpdateFogTiles",
                [&game](const OperationCall& call) { return UpdateExploredCells(game, call); });
}

}  // namespace realm::game
