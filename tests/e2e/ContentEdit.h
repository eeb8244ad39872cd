#pragma once
// Changes one JSON content file of a realm's data folder in place, for tests that play against
// content of their own (a weaker monster, a shorter quest).
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace velmora_e2e {

inline void EditContent(const std::filesystem::path& file,
                        const std::function<void(rapidjson::Document&)>& change) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  rapidjson::Document d;
  d.Parse(text.str().c_str());
  ASSERT_TRUE(d.IsObject()) << file;
  change(d);
  rapidjson::StringBuffer out;
  rapidjson::PrettyWriter<rapidjson::StringBuffer> w(out);
  d.Accept(w);
  std::ofstream(file, std::ios::trunc) << out.GetString();
}

}  // namespace velmora_e2e
