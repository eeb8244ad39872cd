/*
 * Builds an EC key and a certificate signed with that same key, then exports them as PEM, DER and
 * a hex public point. The OpenSSL objects sit in owning pointers, so a failed Require, which
 * throws, still frees what was made before it.
 */
#include "TestIdentity.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>

namespace velmora_test {

namespace {

// The free function is a template argument, so the deleter itself holds no data.
template <auto Free>
struct Deleter {
  template <class T>
  void operator()(T* p) const {
    Free(p);
  }
};
template <class T, auto Free>
using Owned = std::unique_ptr<T, Deleter<Free>>;

void Require(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test identity: ") + what);
}

std::string ReadBio(BIO* bio) {
  char* data = nullptr;
  // The bytes still belong to the BIO, so they are copied out before it is freed.
  const long size = BIO_get_mem_data(bio, &data);
  return std::string(data, static_cast<std::size_t>(size));
}

std::string Hex(const unsigned char* bytes, std::size_t size) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = 0; i < size; ++i) {
    out.push_back(kDigits[bytes[i] >> 4]);
    out.push_back(kDigits[bytes[i] & 0x0F]);
  }
  return out;
}

}  // namespace

TestIdentity MakeSelfSignedIdentity() {
  Owned<EVP_PKEY, EVP_PKEY_free> key(EVP_EC_gen("P-256"));
  Require(key != nullptr, "key generation");
  Owned<X509, X509_free> cert(X509_new());
  Require(cert != nullptr, "certificate");
  // Versions count from zero: 2 means X.509 v3, which extensions need.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
  // Starts an hour back, so a slightly slow clock still accepts it; ends a day from now.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 86400);
  X509_set_pubkey(cert.get(), key.get());
  // Points into the certificate, so it is not freed here.
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  X509_set_issuer_name(cert.get(), name);
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, cert.get(), cert.get(), nullptr, nullptr, 0);
  Owned<X509_EXTENSION, X509_EXTENSION_free> san(X509V3_EXT_conf_nid(
      nullptr, &ctx, NID_subject_alt_name, const_cast<char*>("IP:127.0.0.1,DNS:localhost")));
  Require(san != nullptr && X509_add_ext(cert.get(), san.get(), -1) == 1, "name extension");
  // The signature covers the fields set above, so signing comes after them.
  Require(X509_sign(cert.get(), key.get(), EVP_sha256()) > 0, "signature");

  TestIdentity identity;
  Owned<BIO, BIO_free_all> certBio(BIO_new(BIO_s_mem()));
  Require(PEM_write_bio_X509(certBio.get(), cert.get()) == 1, "certificate PEM");
  identity.certificatePem = ReadBio(certBio.get());
  Owned<BIO, BIO_free_all> keyBio(BIO_new(BIO_s_mem()));
  Require(
      PEM_write_bio_PrivateKey(keyBio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1,
      "key PEM");
  identity.privateKeyPem = ReadBio(keyBio.get());

  // With a null output this only returns the size.
  const int derSize = i2d_X509(cert.get(), nullptr);
  Require(derSize > 0, "certificate DER");
  identity.certificateDer.resize(static_cast<std::size_t>(derSize));
  // i2d_X509 moves the pointer past what it wrote, so it gets a separate variable.
  unsigned char* out = identity.certificateDer.data();
  i2d_X509(cert.get(), &out);

  // A P-256 point takes 65 bytes uncompressed, which gives 130 hex digits.
  unsigned char point[256];
  std::size_t pointSize = 0;
  Require(EVP_PKEY_get_octet_string_param(key.get(), OSSL_PKEY_PARAM_PUB_KEY, point, sizeof point,
                                          &pointSize) == 1,
          "public point");
  identity.publicKeyHex = Hex(point, pointSize);
  return identity;
}

}  // namespace velmora_test
