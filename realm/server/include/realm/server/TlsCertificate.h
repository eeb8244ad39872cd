#pragma once
// The realm's self-signed TLS certificate (RSA 2048, for 127.0.0.1 and localhost), made on first
// start and kept in the data directory: tls-cert.pem (0644) and tls-key.pem (0600).
#include <filesystem>
#include <string>

namespace realm {

struct TlsCertificate {
  std::filesystem::path certificateFile;
  std::filesystem::path keyFile;
  // The pin the client compares: upper-case hexadecimal, without separators, of the
  // certificate's public key as carried in its SubjectPublicKeyInfo bit string (for RSA the
  // DER RSAPublicKey, i.e. OpenSSL's i2d_PublicKey).
  std::string publicKeyPin;
};

// Loads the pair from dataDir or creates it. Throws std::runtime_error naming the file.
TlsCertificate LoadOrCreateTlsCertificate(const std::filesystem::path& dataDir);

// The pin text of a PEM or DER certificate; empty when the bytes are not a certificate.
std::string PublicKeyPin(const std::string& certificateBytes);

}  // namespace realm
