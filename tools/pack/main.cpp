// velmora-pack: builds an asset bundle and its manifest from a folder.
//   velmora-pack FOLDER --name items --out DIR/items [--manifest DIR/items.manifest] [--quiet]
// The manifest defaults to the bundle path + ".manifest". On a terminal a progress bar is drawn
// on standard error while the bundle is written; the last line names the bundle, its size and hash.
#include <CLI/CLI.hpp>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/assets/BundleBuilder.h"

namespace {

void DrawBar(double done) {
  constexpr int kWidth = 40;
  const int filled = static_cast<int>(done * kWidth + 0.5);
  std::string bar(static_cast<std::size_t>(filled), '#');
  bar.append(static_cast<std::size_t>(kWidth - filled), '.');
  std::fprintf(stderr, "\r[%s] %3d%%", bar.c_str(), static_cast<int>(done * 100 + 0.5));
  std::fflush(stderr);
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Builds an asset bundle and its manifest from a folder"};
  std::filesystem::path folder, out, manifest;
  std::string name;
  bool quiet = false;
  app.add_option("folder", folder, "Folder whose files become the bundle's assets")->required();
  app.add_option("--name", name, "Bundle name written into the manifest")->required();
  app.add_option("--out", out, "Bundle file to write")->required();
  app.add_option("--manifest", manifest, "Manifest file (default: the bundle path + .manifest)");
  app.add_flag("--quiet", quiet, "No progress bar");
  CLI11_PARSE(app, argc, argv);
  if (manifest.empty()) manifest = out.string() + ".manifest";

  std::string error;
  // The bar is for a person at a terminal; build logs get the summary line only.
  const bool bar = !quiet && isatty(STDERR_FILENO) == 1;
  auto progress = [&](double done) {
    if (bar) DrawBar(done);
  };
  const auto built = engine::assets::BuildBundle(folder, out, manifest, name, progress, &error);
  if (bar) std::fputc('\n', stderr);
  if (!built) {
    std::fprintf(stderr, "velmora-pack: %s\n", error.c_str());
    return 1;
  }
  std::fprintf(stderr, "velmora-pack: %s: %zu assets, %llu bytes, hash %s\n", out.c_str(),
               built->assets.size(), static_cast<unsigned long long>(built->bytes),
               built->hash.ToString().c_str());
  return 0;
}
