/*
 * Lets a caller's check of the leaf certificate take the place of OpenSSL's own chain verdict.
 */
#include "TlsVerify.h"

#include <vector>

namespace engine::net::detail {

bool VerifyLeafWithCheck(X509_STORE_CTX* store, const CertificateCheck& check) {
  if (store == nullptr) return false;
  // Depth 0 is the leaf; higher depths are its issuers.
  if (X509_STORE_CTX_get_error_depth(store) > 0) {
    X509_STORE_CTX_set_error(store, X509_V_OK);
    return true;
  }
  X509* leaf = X509_STORE_CTX_get_current_cert(store);
  if (leaf == nullptr || !check) return false;
  // The first call only measures. The second writes and moves out forward, so der keeps the start.
  const int size = i2d_X509(leaf, nullptr);
  if (size <= 0) return false;
  std::vector<std::uint8_t> der(static_cast<std::size_t>(size));
  unsigned char* out = der.data();
  if (i2d_X509(leaf, &out) != size) return false;
  const bool accepted = check(std::span<const std::uint8_t>(der));
  X509_STORE_CTX_set_error(store, accepted ? X509_V_OK : X509_V_ERR_APPLICATION_VERIFICATION);
  return accepted;
}

}  // namespace engine::net::detail
