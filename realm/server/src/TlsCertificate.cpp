/*
 * Provides the realm's self-signed TLS certificate and key as PEM files, creating both when either
 * is missing, and derives a pin from the public key. Loading reads the certificate back from disk
 * and computes the pin from that, so the pin describes the stored file. An empty pin means that
 * the bytes held no usable certificate, which loading turns into an exception.
 */
#include "realm/server/TlsCertificate.h"

#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>

#include "realm/server/SecretFile.h"

namespace realm {

namespace fs = std::filesystem;

namespace {

template <class T, void (*F)(T*)>
struct Deleter {
  void operator()(T* p) const { F(p); }
};
using X509Ptr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, [](BIO* b) {
                                 BIO_free(b);
                               }>>;

std::string BioText(BIO* bio) {
  char* data = nullptr;
  long size = BIO_get_mem_data(bio, &data);
  return std::string(data, static_cast<std::size_t>(size));
}

void AddExtension(X509* cert, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  // The certificate is passed as both issuer and subject because it signs itself.
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (ext == nullptr) throw std::runtime_error("cannot build the certificate's extensions");
  // X509_add_ext stores a copy at the end of the list, so ext is still owned here and must be
  // freed.
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

void Create(const fs::path& certFile, const fs::path& keyFile) {
  KeyPtr key(EVP_RSA_gen(2048));
  X509Ptr cert(X509_new());
  if (!key || !cert) throw std::runtime_error("cannot generate the TLS key");
  // The field counts from zero, so 2 means X.509 version 3, which extensions require.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
  // Starting an hour in the past lets clients whose clocks run somewhat behind accept a new
  // certificate.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 10L * 365 * 24 * 3600);
  X509_set_pubkey(cert.get(), key.get());
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("velmora-realm"), -1, -1, 0);
  // Issuer and subject are the same name, as a self-signed certificate needs. Everything the
  // signature covers, extensions included, must be set before X509_sign.
  X509_set_issuer_name(cert.get(), name);
  AddExtension(cert.get(), NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
  AddExtension(cert.get(), NID_basic_constraints, "critical,CA:FALSE");
  if (X509_sign(cert.get(), key.get(), EVP_sha256()) == 0) {
    throw std::runtime_error("cannot sign the TLS certificate");
  }
  BioPtr keyBio(BIO_new(BIO_s_mem()));
  BioPtr certBio(BIO_new(BIO_s_mem()));
  if (!keyBio || !certBio ||
      PEM_write_bio_PrivateKey(keyBio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) !=
          1 ||
      PEM_write_bio_X509(certBio.get(), cert.get()) != 1) {
    throw std::runtime_error("cannot write the TLS certificate");
  }
  WriteFileAtomically(keyFile, BioText(keyBio.get()));
  // The certificate is public and gets mode 0644; the key above keeps the default mode of
  // WriteFileAtomically.
  WriteFileAtomically(certFile, BioText(certBio.get()),
                      fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                          fs::perms::others_read);
}

}  // namespace

// Returns the public key bits as upper-case hex, two digits a byte: 0x3A becomes "3A". Names,
// dates and signature do not enter, so a renewed certificate with the same key keeps its pin. PEM
// is tried first, then DER; bytes that are neither give an empty string.
std::string PublicKeyPin(const std::string& certificateBytes) {
  BioPtr bio(BIO_new_mem_buf(certificateBytes.data(), static_cast<int>(certificateBytes.size())));
  if (!bio) return {};
  X509Ptr cert(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
  if (!cert) {
    // d2i_X509 advances the pointer it is given, so it gets a local one.
    const auto* der = reinterpret_cast<const unsigned char*>(certificateBytes.data());
    cert.reset(d2i_X509(nullptr, &der, static_cast<long>(certificateBytes.size())));
  }
  if (!cert) return {};
  const ASN1_BIT_STRING* bits = X509_get0_pubkey_bitstr(cert.get());
  if (bits == nullptr) return {};
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string pin;
  const unsigned char* data = ASN1_STRING_get0_data(bits);
  for (int i = 0; i < ASN1_STRING_length(bits); ++i) {
    pin += kDigits[data[i] >> 4];
    pin += kDigits[data[i] & 15];
  }
  return pin;
}

TlsCertificate LoadOrCreateTlsCertificate(const fs::path& dataDir) {
  TlsCertificate tls{dataDir / "tls-cert.pem", dataDir / "tls-key.pem", {}};
  // One missing file replaces the other too, since key and certificate must belong together; the
  // new key also changes the pin.
  if (!fs::exists(tls.certificateFile) || !fs::exists(tls.keyFile)) {
    Create(tls.certificateFile, tls.keyFile);
  }
  tls.publicKeyPin = PublicKeyPin(ReadFile(tls.certificateFile));
  if (tls.publicKeyPin.empty()) {
    throw std::runtime_error(tls.certificateFile.string() +
                             " is not a certificate; delete it and tls-key.pem to have new ones "
                             "made (clients must then learn the new pin)");
  }
  return tls;
}

}  // namespace realm
