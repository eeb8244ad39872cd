#include "client/app/Folders.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "engine/storage/PrivateFiles.h"

namespace velmora {

namespace fs = std::filesystem;

Environment ProcessEnvironment() {
  return [](const char* name) -> std::optional<std::string> {
    const char* v = std::getenv(name);
    if (v == nullptr) return std::nullopt;
    return std::string(v);
  };
}

namespace {

// $VAR/velmora when VAR holds an absolute path, else $HOME/fallback/velmora.
std::optional<fs::path> Base(const Environment& env, const char* var, const char* fallback) {
  if (auto v = env(var); v && !v->empty() && fs::path(*v).is_absolute()) {
    return fs::path(*v) / "velmora";
  }
  if (auto home = env("HOME"); home && !home->empty()) {
    return fs::path(*home) / fallback / "velmora";
  }
  return std::nullopt;
}

}  // namespace

std::optional<Folders> ResolveFolders(const std::optional<fs::path>& dataDir,
                                      const Environment& env, std::string& error) {
  auto data =
      dataDir ? std::optional<fs::path>(*dataDir) : Base(env, "XDG_DATA_HOME", ".local/share");
  auto config = Base(env, "XDG_CONFIG_HOME", ".config");
  auto cache = Base(env, "XDG_CACHE_HOME", ".cache");
  if (!data || !config || !cache) {
    error =
        "cannot tell where to keep the game's files: HOME is not set. Set HOME, or the "
        "XDG_DATA_HOME, XDG_CONFIG_HOME and XDG_CACHE_HOME variables, or give --data-dir.";
    return std::nullopt;
  }
  return Folders{*data, *config, *cache};
}

std::string CreateFolders(const Folders& folders) {
  // A data folder made here is the user's alone, and so is each folder made above it; one that
  // exists is left as it is (the secret files in it are 0600 themselves).
  if (!engine::CreatePrivateFolders(folders.data))
    return "cannot create the folder " + folders.data.string() + ": " + std::strerror(errno);
  std::error_code ec;
  for (const fs::path* p : {&folders.config, &folders.cache}) {
    fs::create_directories(*p, ec);
    if (ec) return "cannot create the folder " + p->string() + ": " + ec.message();
  }
  return "";
}

}  // namespace velmora
