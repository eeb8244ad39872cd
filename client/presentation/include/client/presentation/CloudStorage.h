#pragma once
// CloudStorage: the loading screen ("LoadScene"). It brings the three asset bundles (items, sound,
// skills) up to date with the cloud file store, opens them into AssetsStorage and loads "World"
// once all three are open. A bundle is downloaded only when the manifest's hash differs from the
// one stored when the cached copy was written, or the copy is missing; a download is kept only
// when its content hash matches the manifest's. A pipeline that ends without its bundle says so
// in the status text and starts again after `retryDelay` seconds, so the screen never waits
// forever; meanwhile `RetryChoices` offers the way back to sign-in or out of the game. The store's
// address is the configuration value "cloudURL". Main thread only.
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/presentation/AssetsStorage.h"
#include "client/presentation/CloudFileStore.h"
#include "engine/assets/Hash128.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/net/HttpClient.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace velmora {

class CloudStorage : public engine::Component {
 public:
  // Scene fields.
  engine::Ref<engine::ui::Text> DownloadInfoText;
  engine::Ref<engine::ui::Slider> progressBar;
  float retryDelay = 5.f;
  // Shown while a bundle is being tried again: the player may go back to the sign-in screen or
  // quit instead of waiting.
  engine::Ref<engine::GameObject> RetryChoices;

  std::unique_ptr<CloudFileStore> storage;
  // Display key -> opened bundle, in the order "Items", "Sound", "Skills".
  std::vector<std::pair<std::string, AssetsStorage::Bundle>> assetBundles;
  std::string basePath;
  bool isLoaded = false;
  bool _isDownloadProgress = false;
  // Bundle pipelines of this screen still running.
  int runningPipelines = 0;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void CheckDownloadingBundles();
  engine::Routine GetCloudURLManifest(std::string path, std::string bundleName);
  engine::Routine GetCloudURLAssets(std::string manifestUrl, std::string path,
                                    std::string bundleName);
  engine::Routine SaveAndDownloadTexTure(std::string manifestUrl, std::string bundleUrl,
                                         std::string bundleName);
  engine::Routine DownloadProgress(std::shared_ptr<engine::net::HttpOperation> download);
  bool SaveBandle(const std::string& name, const std::string& bytes);
  AssetsStorage::Bundle ReadBandleFromFile(const std::string& name);
  // Opens every cached copy not yet open whose hash this screen has checked.
  void LoadAllBandelFromLocal();
  void MarkChecked(const std::string& name) { checked_.insert(name); }
  bool CheckLocalFiles(const std::string& name) const;
  // The cached copy's bytes hash to `expected`: checked before a cached copy is opened.
  bool CachedCopyIntact(const std::string& name, const engine::assets::Hash128& expected) const;
  void RemoveLocalFiles(const std::string& name);
  static std::string GetBandleName(std::string_view name);
  // The retry choices' quit button.
  void QuitGame();

  // The cached copy of a bundle: basePath/NAME.bundle, basePath being the data folder.
  std::filesystem::path BundleFile(std::string_view name) const;
  const std::string& status() const { return status_; }

  static void Reflect(engine::TypeBuilder& t);

 private:
  void SetStatus(std::string text);
  // Ends a pipeline; when its bundle is still not open, tells the player and tries again later.
  void EndPipeline(const std::string& bundleName, std::string_view problem);
  // Logs a file-store answer that brought no address and ends the pipeline.
  void StoreFailed(const CloudFileStore::Answer& answer, const std::string& bundleName);
  engine::Routine RetryAfterPause(std::string bundleName);

  engine::net::HttpClient http_;
  // Bundles whose cached copy this screen has checked against the manifest; only these are
  // opened, so a stale copy is never opened by another bundle's pipeline.
  std::set<std::string, std::less<>> checked_;
  std::string status_;
};

}  // namespace velmora
