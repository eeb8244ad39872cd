/*
 * Brings the asset bundles up to date from the file store, opens them and then loads the World
 * scene. Start runs one pipeline per table entry: GetCloudURLManifest and GetCloudURLAssets obtain
 * the two addresses, and SaveAndDownloadTexTure compares hashes, downloads where needed and opens
 * the result. Each pipeline raises runningPipelines once and leaves through EndPipeline, which
 * lowers it and schedules a retry while the bundle's slot is empty. Update polls until the bundles
 * are open and no pipeline is running.
 */
#include "client/presentation/CloudStorage.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <fstream>

#include "engine/assets/BundleManifest.h"
#include "engine/assets/ContentHasher.h"
#include "engine/assets/Hash128.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneManager.h"
#include "engine/log/Log.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/storage/Settings.h"
#include "protocol/LocalRealm.h"

namespace velmora {

namespace fs = std::filesystem;
namespace log = engine::log;
using engine::assets::Hash128;

namespace {

struct BundleInfo {
  const char* name;
  const char* displayKey;
  // Must end in ".manifest": the bundle's own path is this text without its last 9 characters.
  const char* manifestPath;
  // The PlayerPrefs key for the hash of the copy that was saved last.
  const char* hashKey;
  // Points at a static member of AssetsStorage. Null there means the bundle is not open yet, and
  // EndPipeline then schedules a retry.
  AssetsStorage::Bundle* slot;
};

// The order matters: Start fills assetBundles in this order, and LoadAllBandelFromLocal pairs the
// two by index.
const std::array<BundleInfo, 3>& Bundles() {
  static const std::array<BundleInfo, 3> table{{
      {"items", "Items", "/Itmes/items.manifest", "items", &AssetsStorage::items},
      {"sound", "Sound", "/Sound/sound.manifest", "sound", &AssetsStorage::sound},
      {"skills", "Skills", "/Skills/skills.manifest", "skills", &AssetsStorage::skills},
  }};
  return table;
}

// Gives null for a name outside the table, so callers test the result before using it.
const BundleInfo* Find(std::string_view name) {
  for (const auto& b : Bundles())
    if (name == b.name) return &b;
  return nullptr;
}

// 2^30 bytes (1 GiB), set as the response limit of a bundle download.
constexpr std::size_t kMaxBundleBytes = std::size_t{1} << 30;
constexpr std::string_view kBundleExtension = ".bundle";

// For log text only: the result has backslashes for slashes and must not be used to open a file.
std::string Shown(const fs::path& path) {
  std::string text = path.string();
  std::replace(text.begin(), text.end(), '/', '\\');
  return text;
}

// Where a download is written while it arrives, next to its bundle.
fs::path PartFile(const fs::path& bundle) {
  // The suffix is appended, so items.bundle becomes items.bundle.part in the same folder, and a
  // plain rename can finish the save.
  return bundle.string() + ".part";
}

// Puts a verified download in its bundle's place (one rename, so a reader sees either the old
// copy or the whole new one).
bool MoveIntoPlace(const fs::path& part, const fs::path& path) {
  std::error_code ec;
  fs::rename(part, path, ec);
  if (ec) {
    fs::remove(part, ec);
    log::Warning("Failed To Save Data to: {}", path.string());
    log::Warning("Error: {}", ec.message());
    return false;
  }
  log::Info("Saved Data to: {}", Shown(path));
  return true;
}

}  // namespace

void CloudStorage::Awake() {
  AddPump([this] { http_.Pump(); });
}

void CloudStorage::OnDestroy() {
  runningPipelines = 0;
}

void CloudStorage::Start() {
  // The cached copies belong to the data folder that holds their stored hashes: two data
  // folders never share (or overwrite) each other's bundles.
  basePath = engine::Settings::GetOr("dataDir", ".");
  log::Info("Path: {}", basePath);
  const std::optional<std::string> cloudURL =
      engine::Settings::GetOr("cloudURL", protocol::kLocalCloudURL);
  // An empty address is only logged and the pipelines start all the same; RetryAfterPause reads
  // the setting again, so an address set later is still picked up.
  if (!cloudURL || cloudURL->empty()) {
    log::Error(
        "The file store address is not configured: set cloudURL (for example --set "
        "cloudURL=http://127.0.0.1:PORT)");
  }
  storage = std::make_unique<CloudFileStore>(http_, cloudURL.value_or(""));
  assetBundles.clear();
  for (const auto& b : Bundles()) assetBundles.emplace_back(b.displayKey, nullptr);
  for (const auto& b : Bundles()) StartCoroutine(GetCloudURLManifest(b.manifestPath, b.name));
}

void CloudStorage::Update() {
  CheckDownloadingBundles();
}

void CloudStorage::CheckDownloadingBundles() {
  if (isLoaded) return;
  // The test for an empty list is needed because all_of is true for one, which would let the scene
  // load before Start has filled assetBundles.
  const bool allOpen = !assetBundles.empty() &&
                       std::all_of(assetBundles.begin(), assetBundles.end(),
                                   [](const auto& entry) { return entry.second != nullptr; });
  // DownloadProgress clears _isDownloadProgress and looks only once per frame, so the flag can
  // stay set for a moment after the pipeline itself has ended.
  if (!allOpen || _isDownloadProgress || runningPipelines != 0) return;
  if (auto* bar = progressBar.get()) bar->SetValueWithoutNotify(100);
  // Makes the early return above take effect from the next frame on, so the scene is requested
  // once.
  isLoaded = true;
  engine::SceneManager::LoadScene("World");
}

void CloudStorage::SetStatus(std::string text) {
  status_ = std::move(text);
  if (auto* t = DownloadInfoText.get()) t->text = status_;
}

// The strings are taken by value because the coroutine outlives the call that starts it:
// references to temporaries made from the table's text would dangle after the first wait.
engine::Routine CloudStorage::GetCloudURLManifest(std::string path, std::string bundleName) {
  ++runningPipelines;
  auto request = storage->GetDownloadUrl(path);
  co_await request;
  const auto answer = CloudFileStore::Read(*request);
  if (answer.kind == CloudFileStore::Answer::Kind::Url) {
    log::Info("Download URL: {}", answer.url);
    SetStatus("Loading...");
    log::Info("{}", path);
    // Drops ".manifest", which is 9 characters: "/Itmes/items.manifest" becomes "/Itmes/items". A
    // path shorter than that gives an empty string instead of wrapping the unsigned length.
    std::string bundlePath = path.substr(0, path.size() >= 9 ? path.size() - 9 : 0);
    log::Info("New Path: {}", bundlePath);
    co_await GetCloudURLAssets(answer.url, std::move(bundlePath), bundleName);
    co_return;
  }
  StoreFailed(answer, bundleName);
}

void CloudStorage::StoreFailed(const CloudFileStore::Answer& answer,
                               const std::string& bundleName) {
  if (answer.kind == CloudFileStore::Answer::Kind::Cancelled) {
    log::Error("Download was canceled.");
  } else {
    log::Error("Download encountered an error: {}", answer.error);
  }
  EndPipeline(bundleName, "The file store cannot be reached.");
}

engine::Routine CloudStorage::GetCloudURLAssets(std::string manifestUrl, std::string path,
                                                std::string bundleName) {
  auto request = storage->GetDownloadUrl(path);
  co_await request;
  const auto answer = CloudFileStore::Read(*request);
  if (answer.kind == CloudFileStore::Answer::Kind::Url) {
    log::Info("Download URL: {}", answer.url);
    // The pipeline goes on in the download routine, which ends it.
    StartCoroutine(SaveAndDownloadTexTure(std::move(manifestUrl), answer.url, bundleName));
    co_return;
  }
  StoreFailed(answer, bundleName);
}

// Runs the pipeline's last stage. A matching cached copy is opened without a download; otherwise
// the bundle is fetched, verified and moved into place. Failed requests and an unreadable manifest
// leave through EndPipeline, whose retry asks for new addresses, while a hash mismatch or a failed
// move loops here with the same two addresses. The manifest is fetched anew on each round, so a
// hash that changed meanwhile is noticed.
engine::Routine CloudStorage::SaveAndDownloadTexTure(std::string manifestUrl, std::string bundleUrl,
                                                     std::string bundleName) {
  const BundleInfo* info = Find(bundleName);
  if (info == nullptr) {
    EndPipeline(bundleName, "Unknown bundle.");
    co_return;
  }
  const std::string shownName = GetBandleName(bundleName);
  // A damaged download or a failed save is fetched again after a pause, in this same pipeline.
  for (;;) {
    log::Info("{}", bundleUrl);
    auto manifest = http_.Get(manifestUrl);
    co_await manifest;
    if (!manifest->response().Ok()) {
      log::Error("The manifest of {} could not be fetched: {}", bundleName,
                 manifest->response().error);
      EndPipeline(bundleName, "The " + shownName + " manifest could not be fetched.");
      co_return;
    }
    SetStatus("Check data relevance");
    const auto remote = engine::assets::ReadManifestHash(manifest->response().body);
    if (!remote) {
      log::Error("The manifest of {} carries no valid hash on its sixth line", bundleName);
      EndPipeline(bundleName, "The " + shownName + " manifest is damaged.");
      co_return;
    }
    const std::string stored = engine::PlayerPrefs::GetString(info->hashKey);
    const std::string remoteText = remote->ToString();
    const bool differ = stored != remoteText;
    log::Info("{}:  Local HASH: {}      Remoute HASH: {}   {}", bundleName, stored, remoteText,
              differ ? "True" : "False");

    // Equal hash texts only tell what was saved last time, not what the file holds now, so the
    // file itself is hashed before it is used.
    if (!differ && CheckLocalFiles(bundleName) && !CachedCopyIntact(bundleName, *remote)) {
      log::Error(
          "The cached {} bundle does not match its stored hash (changed or damaged on disk); it "
          "is removed and downloaded again",
          bundleName);
      RemoveLocalFiles(bundleName);
    }
    if (!differ && CheckLocalFiles(bundleName)) {
      SetStatus("Loading...");
      MarkChecked(bundleName);
      LoadAllBandelFromLocal();
      // The text is shown only if the slot is still empty after the load; with the bundle open,
      // EndPipeline just lowers the counter.
      EndPipeline(bundleName, "The " + shownName + " bundle could not be opened.");
      co_return;
    }

    // A file found here has a stored hash that differs from the manifest's, because a matching one
    // has already left the routine above.
    if (CheckLocalFiles(bundleName)) RemoveLocalFiles(bundleName);
    SetStatus("Downloading started: " + shownName);
    if (auto* bar = progressBar.get()) {
      bar->SetMaxValue(100);
      bar->SetValueWithoutNotify(0);
    }
    // The bundle is written to its folder as it arrives and hashed on the way; it takes the
    // place of the cached copy only once its hash matches the manifest's.
    const fs::path target = BundleFile(bundleName);
    const fs::path part = PartFile(target);
    std::error_code folderError;
    if (!target.parent_path().empty()) fs::create_directories(target.parent_path(), folderError);
    // Made anew for each round, so bytes of a rejected download do not count towards the next
    // hash. It is shared with the callback, which the request keeps while it runs.
    const auto hasher = std::make_shared<engine::assets::ContentHasher>();
    engine::net::HttpRequest request;
    request.url = bundleUrl;
    request.maxResponseBytes = kMaxBundleBytes;
    request.saveTo = part;
    request.onBodyBytes = [hasher](std::string_view piece) {
      hasher->Update(piece);
    };
    auto download = http_.Start(std::move(request));
    // Set before the progress routine starts: that routine clears the flag once the download is
    // done, and setting it afterwards could leave it on for good.
    _isDownloadProgress = true;
    StartCoroutine(DownloadProgress(download));
    co_await download;
    if (!download->response().Ok()) {
      log::Error("Downloading the {} bundle failed: {}", bundleName, download->response().error);
      EndPipeline(bundleName, "Downloading " + shownName + " failed.");
      co_return;
    }
    log::Info("Save Bandle");
    // Hashing the pieces as they arrive spares a second read of a file that may be up to 1 GiB.
    const bool intact = hasher->Finish() == *remote;
    if (!intact) {
      log::Error("The downloaded {} bundle does not match its manifest's hash; it is discarded",
                 bundleName);
      std::error_code ignored;
      fs::remove(part, ignored);
    }
    if (intact && MoveIntoPlace(part, target)) {
      // Stored only after the move. If the program stops between the two steps, the old hash
      // remains, differs from the manifest's, and the bundle is simply downloaded again.
      engine::PlayerPrefs::SetString(info->hashKey, remoteText);
      MarkChecked(bundleName);
      LoadAllBandelFromLocal();
      SetStatus("Downloading finished");
      EndPipeline(bundleName, "The " + shownName + " bundle could not be opened.");
      co_return;
    }
    SetStatus("Downloading failed. Retry...");
    co_await engine::WaitForSeconds{retryDelay};
  }
}

// Runs beside the download and mirrors it on screen once per frame until it is done, whether it
// succeeded or not. The bar's maximum is 100, so a progress of 0.42 shows as 42.
engine::Routine CloudStorage::DownloadProgress(
    std::shared_ptr<engine::net::HttpOperation> download) {
  while (!download->isDone()) {
    SetStatus("Downloading....");
    if (auto* bar = progressBar.get()) {
      bar->SetMaxValue(100);
      bar->SetValueWithoutNotify(download->progress() * 100);
    }
    co_await engine::NextFrame{};
  }
  log::Info("Done");
  _isDownloadProgress = false;
}

// Must be called exactly once per pipeline: a missed call keeps runningPipelines above zero and
// the World scene never loads, and a second call would upset the count. The problem text, the
// retry choices and the new attempt apply only when the bundle is known and its slot is empty.
void CloudStorage::EndPipeline(const std::string& bundleName, std::string_view problem) {
  --runningPipelines;
  const BundleInfo* info = Find(bundleName);
  if (info == nullptr || *info->slot != nullptr) return;
  SetStatus(fmt::format("{} Retrying in {:g} s...", problem, retryDelay));
  if (engine::GameObject* choices = RetryChoices.get()) choices->SetActive(true);
  StartCoroutine(RetryAfterPause(bundleName));
}

engine::Routine CloudStorage::RetryAfterPause(std::string bundleName) {
  co_await engine::WaitForSeconds{retryDelay};
  // Looked up again after the pause, because another pipeline's LoadAllBandelFromLocal may have
  // filled this slot in the meantime.
  const BundleInfo* info = Find(bundleName);
  if (info == nullptr || *info->slot != nullptr) co_return;
  // The address may have been configured meanwhile.
  if (auto cloudURL = engine::Settings::GetOr("cloudURL", protocol::kLocalCloudURL);
      cloudURL != storage->baseURL()) {
    storage = std::make_unique<CloudFileStore>(http_, cloudURL);
  }
  StartCoroutine(GetCloudURLManifest(info->manifestPath, info->name));
}

// With basePath "." and the name "items" this gives "./items.bundle".
fs::path CloudStorage::BundleFile(std::string_view name) const {
  return fs::path(basePath) / (std::string(name) + std::string(kBundleExtension));
}

// Writes the bytes to a side file and renames it over the bundle, so a failed write leaves an
// existing copy as it was. Failures are thrown inside and come out as false.
bool CloudStorage::SaveBandle(const std::string& name, const std::string& bytes) {
  const fs::path path = BundleFile(name);
  const fs::path temp = path.string() + ".part";
  try {
    if (!path.parent_path().empty()) fs::create_directories(path.parent_path());
    {
      // The inner scope closes the stream before the rename below.
      std::ofstream out(temp, std::ios::binary | std::ios::trunc);
      if (!out) throw std::runtime_error("the file cannot be created");
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      out.flush();
      if (!out) throw std::runtime_error("the bytes could not all be written");
    }
    fs::rename(temp, path);
  } catch (const std::exception& e) {
    std::error_code ec;
    fs::remove(temp, ec);
    log::Warning("Failed To Save Data to: {}", path.string());
    log::Warning("Error: {}", e.what());
    return false;
  }
  log::Info("Saved Data to: {}", Shown(path));
  return true;
}

AssetsStorage::Bundle CloudStorage::ReadBandleFromFile(const std::string& name) {
  const fs::path path = BundleFile(name);
  log::Info("{}", path.string());
  log::Info("Load Bandle: {}", name);
  std::string error;
  auto bundle = engine::assets::AssetBundle::LoadFromFile(path, &error);
  if (!bundle) log::Error("{}", error);
  return bundle;
}

// Opens the bundles whose hash has been checked in this run and whose slot is still empty,
// whichever pipeline calls it. Without the checked_ test, one pipeline could open another bundle's
// outdated copy before that bundle's own manifest has arrived.
void CloudStorage::LoadAllBandelFromLocal() {
  for (const auto& b : Bundles()) {
    if (*b.slot != nullptr || !checked_.count(b.name) || !CheckLocalFiles(b.name)) continue;
    *b.slot = ReadBandleFromFile(b.name);
    if (*b.slot == nullptr) {
      // A copy that cannot be opened is of no use: the next attempt downloads it afresh.
      RemoveLocalFiles(b.name);
      engine::PlayerPrefs::DeleteKey(b.hashKey);
      checked_.erase(b.name);
    }
  }
  // Copies the slots over even when nothing was opened just now, since CheckDownloadingBundles
  // looks at assetBundles and not at the slots.
  for (std::size_t i = 0; i < assetBundles.size() && i < Bundles().size(); ++i) {
    assetBundles[i].second = *Bundles()[i].slot;
  }
}

// A file that cannot be hashed counts as not intact.
bool CloudStorage::CachedCopyIntact(const std::string& name, const Hash128& expected) const {
  const auto actual = Hash128::OfFile(BundleFile(name));
  return actual && *actual == expected;
}

bool CloudStorage::CheckLocalFiles(const std::string& name) const {
  // With an error code the test does not throw on a file system error; it gives false, as for a
  // missing file.
  std::error_code ec;
  return fs::is_regular_file(BundleFile(name), ec);
}

void CloudStorage::RemoveLocalFiles(const std::string& name) {
  std::error_code ec;
  // Removing a file that does not exist sets no error, so this may be called without a check.
  fs::remove(BundleFile(name), ec);
  if (ec) log::Warning("The cached bundle {} could not be removed: {}", name, ec.message());
}

void CloudStorage::QuitGame() {
  log::Info("The player quit while the bundles were being tried again.");
  engine::Application::Quit();
}

std::string CloudStorage::GetBandleName(std::string_view name) {
  if (name == "skillseffects") return "Skills Effects";
  return std::string(name);
}

void CloudStorage::Reflect(engine::TypeBuilder& t) {
  t.Field("DownloadInfoText", &CloudStorage::DownloadInfoText)
      .Field("progressBar", &CloudStorage::progressBar)
      .Field("retryDelay", &CloudStorage::retryDelay)
      .Field("RetryChoices", &CloudStorage::RetryChoices)
      .Field("isLoaded", &CloudStorage::isLoaded)
      .Field("_isDownloadProgress", &CloudStorage::_isDownloadProgress)
      .Field("basePath", &CloudStorage::basePath);
  t.Method("QuitGame", &CloudStorage::QuitGame);
}

}  // namespace velmora
