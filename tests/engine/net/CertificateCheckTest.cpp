/*
 * Checks that PublicKeyHex gives a certificate's public key as upper-case hex and gives no value
 * for input that is not a whole certificate, using a self-signed identity made in each test.
 */
#include "engine/net/CertificateCheck.h"

#include <gtest/gtest.h>

#include "TestIdentity.h"

namespace {

TEST(PublicKeyHex, IsTheUpperCaseHexOfTheCertificatesPublicKey) {
  const auto identity = velmora_test::MakeSelfSignedIdentity();
  const auto hex = engine::net::PublicKeyHex(identity.certificateDer);
  ASSERT_TRUE(hex.has_value());
  EXPECT_EQ(*hex, identity.publicKeyHex);
}

TEST(PublicKeyHex, RefusesBytesThatAreNotACertificate) {
  const auto identity = velmora_test::MakeSelfSignedIdentity();
  // These bytes begin like a real certificate but stop before its announced length.
  std::vector<std::uint8_t> cut(identity.certificateDer.begin(),
                                identity.certificateDer.begin() + 40);
  const std::vector<std::uint8_t> junk = {0x30, 0x03, 0x01, 0x02, 0x03};
  EXPECT_FALSE(engine::net::PublicKeyHex({}).has_value());
  EXPECT_FALSE(engine::net::PublicKeyHex(cut).has_value());
  EXPECT_FALSE(engine::net::PublicKeyHex(junk).has_value());
}

}  // namespace
