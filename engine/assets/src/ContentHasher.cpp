/*
 * Computes a SHA-256 over data that arrives in pieces and keeps its leading bytes as a Hash128.
 * The constructor readies the digest, Update feeds it in order, and Finish closes it. After that,
 * further pieces are ignored.
 */
#include "engine/assets/ContentHasher.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace engine::assets {

struct ContentHasher::Context {
  EVP_MD_CTX* md = EVP_MD_CTX_new();
  ~Context() { EVP_MD_CTX_free(md); }
};

ContentHasher::ContentHasher() : context_(std::make_unique<Context>()) {
  if (context_->md == nullptr || EVP_DigestInit_ex(context_->md, EVP_sha256(), nullptr) != 1) {
    throw std::runtime_error("the content hash cannot be computed: no SHA-256 available");
  }
}

ContentHasher::~ContentHasher() = default;

void ContentHasher::Update(std::string_view piece) {
  if (finished_ || piece.empty()) return;
  EVP_DigestUpdate(context_->md, piece.data(), piece.size());
}

Hash128 ContentHasher::Finish() {
  // OpenSSL cannot finalize one digest twice, so later calls return the stored result.
  if (finished_) return result_;
  finished_ = true;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_DigestFinal_ex(context_->md, digest, &length);
  for (std::size_t i = 0; i < result_.bytes.size() && i < length; ++i) result_.bytes[i] = digest[i];
  return result_;
}

}  // namespace engine::assets
