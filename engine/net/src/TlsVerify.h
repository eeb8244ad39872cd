#pragma once
// OpenSSL verify-callback step shared by the HTTP and WebSocket clients when a CertificateCheck
// replaces the CA chain.
#include <openssl/x509.h>

#include "engine/net/CertificateCheck.h"

namespace engine::net::detail {

// For certificates above the leaf, accepts whatever the chain check found (the chain does not
// decide); for the leaf, returns the check's verdict on its DER bytes. The store's error is set to
// match, so the library's final verdict agrees with ours.
bool VerifyLeafWithCheck(X509_STORE_CTX* store, const CertificateCheck& check);

}  // namespace engine::net::detail
