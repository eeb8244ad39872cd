/*
 * Finds the player's pictures folder, builds a time-stamped file name in it and hands that name to
 * SaveScreenshot. The environment is asked first, then the user-dirs.dirs file, then HOME. An
 * empty path means "none": PicturesFolder returns it when it finds no folder, and SaveScreenshotIn
 * returns it on failure.
 */
#include "engine/render/Screenshots.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>

#include "engine/log/Log.h"
#include "engine/render/Renderer.h"

namespace engine::render {
namespace {

namespace fs = std::filesystem;

// The value of a `XDG_PICTURES_DIR="$HOME/…"` line; only "$HOME/…" and absolute paths count.
std::optional<fs::path> FromUserDirs(const fs::path& file, const std::string& home) {
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    constexpr std::string_view kKey = "XDG_PICTURES_DIR=";
    // The key must open the line, so a commented-out entry is passed over. The first entry found
    // decides, even when its value turns out unusable.
    if (line.rfind(kKey, 0) != 0) continue;
    std::string v = line.substr(kKey.size());
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    if (v.rfind("$HOME", 0) == 0) {
      if (home.empty()) return std::nullopt;
      // With home "/home/u", "$HOME/Bilder" becomes "/home/u/Bilder"; 5 is the length of "$HOME".
      v = home + v.substr(5);
    }
    if (fs::path(v).is_absolute()) return fs::path(v);
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

fs::path PicturesFolder(const EnvironmentReader& env) {
  auto get = [&](const char* name) {
    auto v = env(name);
    return v ? *v : std::string();
  };
  if (const std::string v = get("XDG_PICTURES_DIR"); !v.empty() && fs::path(v).is_absolute())
    return v;
  const std::string home = get("HOME");
  fs::path config = get("XDG_CONFIG_HOME");
  if (config.empty() || !config.is_absolute())
    config = home.empty() ? fs::path() : fs::path(home) / ".config";
  // Without HOME the file is still read if XDG_CONFIG_HOME is absolute, and an absolute entry in
  // it still counts.
  if (!config.empty())
    if (auto named = FromUserDirs(config / "user-dirs.dirs", home)) return *named;
  if (home.empty()) return {};
  return fs::path(home) / "Pictures";
}

fs::path PicturesFolder() {
  return PicturesFolder([](const char* name) -> std::optional<std::string> {
    const char* v = std::getenv(name);
    if (!v) return std::nullopt;
    return std::string(v);
  });
}

fs::path ScreenshotName(const fs::path& folder, std::chrono::system_clock::time_point when) {
  const std::time_t t = std::chrono::system_clock::to_time_t(when);
  std::tm local{};
  localtime_r(&t, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &local);
  std::error_code ec;
  fs::path file = folder / ("velmora-" + std::string(stamp) + ".png");
  // Stamps have whole seconds, so a second shot within one second gets "-2", the next "-3". If
  // exists() fails it returns false and the loop ends.
  for (int n = 2; fs::exists(file, ec); ++n)
    file = folder / ("velmora-" + std::string(stamp) + "-" + std::to_string(n) + ".png");
  return file;
}

fs::path SaveScreenshotIn(const fs::path& folder, std::string* error) {
  auto fail = [&](std::string why) {
    // Logged first, because the next line moves the text away.
    log::Error("Screenshot not saved: {}", why);
    if (error) *error = std::move(why);
    return fs::path();
  };
  if (folder.empty()) return fail("there is no pictures folder (set HOME or XDG_PICTURES_DIR)");
  std::error_code ec;
  fs::create_directories(folder, ec);
  // create_directories also returns false for a folder that already exists, so only the error code
  // tells a failure.
  if (ec) return fail("the folder " + folder.string() + " cannot be made: " + ec.message());
  const fs::path file = ScreenshotName(folder, std::chrono::system_clock::now());
  std::string why;
  if (!SaveScreenshot(file, &why)) return fail(why);
  return file;
}

}  // namespace engine::render
