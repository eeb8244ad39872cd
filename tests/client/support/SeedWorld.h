#pragma once
// The realm's seed world (realm/data/world.json) as the client receives it: the special tiles as
// the JSON of a WorldTileInfo list, and the start cell. For tests and benchmarks that show the
// real map without running a realm.
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace velmora_test {

struct SeedWorld {
  std::string tilesJson;  // list<WorldTileInfo>
  int startX = 0, startY = 0;
};

inline SeedWorld LoadSeedWorld() {
  const auto file = std::filesystem::path(VELMORA_SOURCE_DIR) / "realm" / "data" / "world.json";
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  rapidjson::Document d;
  d.Parse(text.str().c_str());
  if (d.HasParseError() || !d.IsObject()) throw std::runtime_error("cannot read " + file.string());
  SeedWorld w;
  w.startX = d["map"]["start"]["x"].GetInt();
  w.startY = d["map"]["start"]["y"].GetInt();
  rapidjson::StringBuffer b;
  rapidjson::Writer<rapidjson::StringBuffer> out(b);
  out.StartArray();
  for (const auto& t : d["tiles"].GetArray()) {
    const std::string type = t["type"].GetString();
    out.StartObject();
    out.Key("id");
    out.Int64(t["id"].GetInt64());
    out.Key("position");
    out.StartObject();
    out.Key("x");
    out.Int(t["x"].GetInt());
    out.Key("y");
    out.Int(t["y"].GetInt());
    out.EndObject();
    out.Key("name");
    out.String(t["name"].GetString());
    out.Key("enabled");
    out.Bool(!t.HasMember("enabled") || t["enabled"].GetBool());
    out.Key("type");
    out.Int(type == "CASTLE" ? 0 : type == "VENDOR" ? 1 : 2);
    out.Key("vendorId");
    out.Int(t.HasMember("vendorId") ? t["vendorId"].GetInt() : 0);
    out.Key("backgroundId");
    out.Int(t["backgroundId"].GetInt());
    out.Key("countForWin");
    out.Int(t.HasMember("countForWin") ? t["countForWin"].GetInt() : 0);
    out.Key("locationLvl");
    out.Int(t["locationLvl"].GetInt());
    out.EndObject();
  }
  out.EndArray();
  w.tilesJson = b.GetString();
  return w;
}

}  // namespace velmora_test
