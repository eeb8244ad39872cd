#pragma once
// The protected credential store: secrets (a remembered password and the like) by key, kept apart
// from the plain stored preferences and encrypted at rest.
//
// Files in the data folder, both readable by the user only (0600): credentials.key holds a random
// 256-bit key made on first use; credentials.dat holds every entry, sealed with AES-256-GCM under
// a fresh random nonce on each write. A data file that fails authentication (tampered, truncated,
// or sealed under another key) reads as empty, with an error logged; the next write replaces it.
// Every secret read from the file is registered with the log's redaction filter; a secret
// stored is registered by its caller once it is final (see engine/log/Log.h).
//
// A static facade opened on the data folder at start. Used before Open, it keeps entries in
// memory only. Callable from any thread.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class CredentialStore {
 public:
  // Returns false, with the reason logged, when the key or data file cannot be used; the store
  // then keeps entries in memory for this session and leaves the files as they are.
  static bool Open(const std::filesystem::path& dataDir);
  static void Close();

  static std::optional<std::string> Get(std::string_view key);
  // Returns false, with the reason logged, when the entry could not be written to disk (it is
  // still held for this session). Storing the value a key already has writes nothing.
  static bool Set(std::string_view key, std::string_view secret);
  static bool Delete(std::string_view key);
};

}  // namespace engine
