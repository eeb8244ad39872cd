#pragma once
// A throw-away self-signed server identity for TLS peers in tests (EC P-256, valid for 127.0.0.1
// and localhost), generated fresh with OpenSSL.
#include <cstdint>
#include <string>
#include <vector>

namespace velmora_test {

struct TestIdentity {
  std::string certificatePem;
  std::string privateKeyPem;
  std::vector<std::uint8_t> certificateDer;
  // Upper-case hex of the encoded public point, read from the key (not from the certificate).
  std::string publicKeyHex;
};

TestIdentity MakeSelfSignedIdentity();

}  // namespace velmora_test
