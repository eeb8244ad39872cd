/*
 * Resolves a bucket path to a file on disk and answers with its download URL or its content.
 */
#include "FileStore.h"

#include "base/Encoding.h"
#include "realm/cloud/StorePath.h"

namespace realm::cloud {

void FileStore::Register() {
  Route("downloadUrl", &FileStore::DownloadUrl);
  Route("object", &FileStore::Object);
}

fs::path FileStore::StoreFile(const Request& req) {
  const std::string* path = req.Query("path");
  if (path == nullptr || path->empty()) Refuse(400, "missing_field", "The path is missing.");
  auto file = ResolveStorePath(storageDir(), *path);
  if (!file) Refuse(400, "invalid_path", "The path is not a plain path inside the bucket.");
  std::error_code ec;
  // The store folder wins over the bundles, so a file put there replaces the built one of the same
  // path. With ec, a file system error counts as no file instead of throwing.
  if (fs::is_regular_file(*file, ec)) return *file;
  if (!options.bundleDir.empty()) {
    if (auto built = ResolveStorePath(options.bundleDir, *path);
        built && fs::is_regular_file(*built, ec)) {
      return *built;
    }
  }
  Refuse(404, "object_not_found", "No object at " + *path);
}

Response FileStore::DownloadUrl(const Request& req) {
  // Called for its refusals alone: past this line the path is present and names a file, so Query
  // below does not return null.
  StoreFile(req);
  std::string url = ctx.cloudURL + std::string(velmora::protocol::Cloud("object").path) +
                    "?path=" + base::PercentEncode(*req.Query("path"));
  return JsonAnswer([&](Writer& w) {
    w.StartObject();
    Str(w, "url", url);
    w.EndObject();
  });
}

Response FileStore::Object(const Request& req) {
  Response r;
  r.contentType = "application/octet-stream";
  r.file = StoreFile(req);
  return r;
}

}  // namespace realm::cloud
