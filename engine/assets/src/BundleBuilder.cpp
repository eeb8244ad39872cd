/*
 * Packs a folder into a zip bundle and writes the manifest that describes it. BuildBundle lists
 * the files in sorted order, adds them to a temporary archive with fixed metadata, and lets
 * zip_close do the actual reading and compressing. It then hashes the finished file, renames it
 * into place and writes the manifest last, since that needs the size and hash. Any failing step
 * returns nothing and puts the reason in *error.
 */
#include "engine/assets/BundleBuilder.h"

#include <zip.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/assets/BundleManifest.h"

namespace engine::assets {

namespace fs = std::filesystem;

namespace {

constexpr time_t kEntryTime = 1577836800;  // 2020-01-01, the same for every entry

// These formats are compressed already, so deflating them would cost time for little gain. The
// comparison is case-sensitive: ".PNG" is deflated.
bool Stored(const fs::path& file) {
  const auto ext = file.extension().string();
  return ext == ".png" || ext == ".mp3" || ext == ".ogg";
}

std::vector<std::string> ListFiles(const fs::path& folder, std::string* error) {
  std::vector<std::string> names;
  std::error_code ec;
  // Directory order is unspecified, hence the sort below. An error ends the loop with a partial
  // list, so the caller must check *error before using the result.
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file(ec)) names.push_back(fs::relative(it->path(), folder).generic_string());
  }
  if (ec && error) *error = "cannot read the folder " + folder.string() + ": " + ec.message();
  std::sort(names.begin(), names.end());
  return names;
}

struct ProgressState {
  const std::function<void(double)>* progress;
};

// libzip takes a plain function pointer, so the std::function travels through the user pointer. An
// empty one is skipped.
void OnProgress(zip_t*, double done, void* user) {
  auto* state = static_cast<ProgressState*>(user);
  if (state != nullptr && state->progress != nullptr && *state->progress) (*state->progress)(done);
}

std::string ZipError(zip_t* archive) {
  return zip_error_strerror(zip_get_error(archive));
}

bool WriteText(const fs::path& file, const std::string& text, std::string* error) {
  const fs::path temp = file.string() + ".part";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) {
      if (error) *error = "cannot write " + temp.string();
      return false;
    }
  }
  std::error_code ec;
  fs::rename(temp, file, ec);
  if (ec && error) *error = "cannot move " + temp.string() + " to " + file.string();
  return !ec;
}

}  // namespace

std::optional<BuiltBundle> BuildBundle(const fs::path& folder, const fs::path& bundleFile,
                                       const fs::path& manifestFile, std::string_view bundleName,
                                       const std::function<void(double)>& progress,
                                       std::string* error) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    if (error) *error = "the folder " + folder.string() + " does not exist";
    return std::nullopt;
  }
  std::string listError;
  BuiltBundle built;
  built.assets = ListFiles(folder, &listError);
  if (!listError.empty()) {
    if (error) *error = listError;
    return std::nullopt;
  }
  if (built.assets.empty()) {
    if (error) *error = "the folder " + folder.string() + " holds no files to pack";
    return std::nullopt;
  }
  if (!bundleFile.parent_path().empty()) fs::create_directories(bundleFile.parent_path(), ec);
  if (!manifestFile.parent_path().empty()) fs::create_directories(manifestFile.parent_path(), ec);

  const fs::path temp = bundleFile.string() + ".part";
  // Removes a leftover of an interrupted build.
  fs::remove(temp, ec);
  int code = 0;
  zip_t* archive = zip_open(temp.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (archive == nullptr) {
    if (error) *error = "cannot create " + temp.string();
    return std::nullopt;
  }
  // For use only while the archive is still open: it discards the handle and deletes the temporary
  // file.
  auto fail = [&](const std::string& why) -> std::optional<BuiltBundle> {
    if (error) *error = why;
    zip_discard(archive);
    fs::remove(temp, ec);
    return std::nullopt;
  };
  for (const auto& name : built.assets) {
    const fs::path source = folder / name;
    // The source is only opened for reading later, during zip_close, so the files must stay in
    // place until then.
    zip_source_t* src = zip_source_file(archive, source.c_str(), 0, -1);
    if (src == nullptr) return fail("cannot read " + source.string() + ": " + ZipError(archive));
    const zip_int64_t index = zip_file_add(archive, name.c_str(), src, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      // Once added, a source belongs to the archive; only after a failed add must it be freed
      // here.
      zip_source_free(src);
      return fail("cannot add " + name + ": " + ZipError(archive));
    }
    const auto i = static_cast<zip_uint64_t>(index);
    zip_set_file_compression(archive, i, Stored(source) ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 9);
    zip_file_set_mtime(archive, i, kEntryTime, 0);
    // Unix mode 0100644, a regular file with rw-r--r--, sits in the upper 16 bits of the
    // attributes.
    zip_file_set_external_attributes(archive, i, 0, ZIP_OPSYS_UNIX, 0100644u << 16);
  }
  ProgressState state{&progress};
  // Reports in steps of about one percent. `state` is a local that libzip points to, so it must
  // outlive zip_close.
  zip_register_progress_callback_with_state(archive, 0.01, &OnProgress, nullptr, &state);
  // A failed zip_close leaves the archive open, which is why fail may still discard it.
  if (zip_close(archive) != 0)
    return fail("cannot write " + temp.string() + ": " + ZipError(archive));
  std::string bytes;
  {
    // The hash covers the finished container, not the source files, so it is read back whole into
    // memory.
    std::ifstream in(temp, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    bytes = std::move(all).str();
  }
  built.bytes = bytes.size();
  built.hash = Hash128::Of(bytes);
  fs::rename(temp, bundleFile, ec);
  if (ec) {
    if (error) *error = "cannot move " + temp.string() + " to " + bundleFile.string();
    return std::nullopt;
  }
  if (!WriteText(manifestFile, WriteManifest(bundleName, built.assets, built.bytes, built.hash),
                 error)) {
    return std::nullopt;
  }
  return built;
}

}  // namespace engine::assets
