#pragma once
// The cloud emulator: accounts and ID tokens, remote values, file store, crash-log and
// analytics ingestion, push registration. Registers its routes on the context's router (the
// realm serves it on its own port). The protocol is described in docs/realm-protocol.md.
//
// Threading: all handlers run on the realm's event thread (see RealmContext).
#include <filesystem>
#include <memory>
#include <string>

#include "realm/server/RealmContext.h"

namespace realm::cloud {

struct CloudOptions {
  // Folder whose files the file store serves; data-dir/storage when empty.
  std::filesystem::path storageDir;
  // PBKDF2 iterations for new password hashes (stored with each hash).
  int passwordIterations = 210000;
  // Read-only folder of the built asset bundles, served for a path that storageDir lacks; none
  // when empty.
  std::filesystem::path bundleDir;
};

class CloudModule {
 public:
  // Migrates the cloud tables, seeds the remote values on first start, registers the routes.
  CloudModule(RealmContext& context, CloudOptions options = {});
  ~CloudModule();

  const std::filesystem::path& storageDir() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace realm::cloud
