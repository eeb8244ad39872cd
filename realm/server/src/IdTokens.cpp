/*
 * Issues and checks JWTs signed with RS256, using one RSA key kept as PEM in the data folder. The
 * constructor loads that key, or has it created when the file is missing, and both Issue and
 * Verify use it, so tokens stay verifiable across restarts as long as the file stays. Issue joins
 * the encoded header and claims, signs that text and appends the signature. Verify goes the other
 * way and reads the claims only after the signature has matched. Both take the time from the
 * injected clock.
 */
#include "realm/server/IdTokens.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <stdexcept>
#include <vector>

#include "protocol/JsonReader.h"
#include "realm/server/Clock.h"
#include "realm/server/Encoding.h"
#include "realm/server/SecretFile.h"

namespace realm {

namespace {

// Tolerance for an issue time that lies ahead of this clock; the expiry gets none.
constexpr std::int64_t kClockSkewSeconds = 60;

struct BioFree {
  void operator()(BIO* b) const { BIO_free(b); }
};
struct KeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct MdFree {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;

std::string NewKeyPem() {
  KeyPtr key(EVP_RSA_gen(2048));
  std::unique_ptr<BIO, BioFree> bio(BIO_new(BIO_s_mem()));
  if (!key || !bio ||
      PEM_write_bio_PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1) {
    throw std::runtime_error("cannot generate the ID token signing key");
  }
  // data points into memory owned by the BIO, so the bytes are copied into the string before bio
  // is freed on return.
  char* data = nullptr;
  long size = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<std::size_t>(size));
}

KeyPtr ParseKey(const std::string& pem, const std::filesystem::path& file) {
  std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  KeyPtr key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
  // A PEM key of another type would parse as well, but the tokens are declared RS256, so only RSA
  // is accepted.
  if (!key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_RSA) {
    throw std::runtime_error(file.string() +
                             " is not an RSA private key; delete it to have a new one made "
                             "(tokens issued with the old key stop working)");
  }
  return key;
}

std::string Json(const IdTokenClaims& c) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
  w.StartObject();
  w.Key("iss");
  w.String(c.issuer);
  w.Key("aud");
  w.String(c.audience);
  w.Key("sub");
  w.String(c.uid);
  w.Key("email");
  w.String(c.email);
  w.Key("provider");
  w.String(c.provider);
  w.Key("iat");
  w.Int64(c.issuedAt);
  w.Key("exp");
  w.Int64(c.expiresAt);
  w.EndObject();
  return buffer.GetString();
}

// Returns nullopt unless the text is an object with string claims iss, aud and sub and integer
// times iat and exp. A wrong type counts as missing: "exp":"900" is refused, "exp":900 is taken.
std::optional<IdTokenClaims> ParseClaims(const std::string& json) {
  rapidjson::Document d;
  std::string why;
  if (!velmora::ReadJson(json, d, why) || !d.IsObject()) return std::nullopt;
  auto text = [&](const char* key, std::string& out) {
    auto it = d.FindMember(key);
    if (it == d.MemberEnd() || !it->value.IsString()) return false;
    out.assign(it->value.GetString(), it->value.GetStringLength());
    return true;
  };
  auto number = [&](const char* key, std::int64_t& out) {
    auto it = d.FindMember(key);
    if (it == d.MemberEnd() || !it->value.IsInt64()) return false;
    out = it->value.GetInt64();
    return true;
  };
  IdTokenClaims c;
  if (!text("iss", c.issuer) || !text("aud", c.audience) || !text("sub", c.uid) ||
      !number("iat", c.issuedAt) || !number("exp", c.expiresAt)) {
    return std::nullopt;
  }
  // These two claims are optional: the result is ignored, and an absent or non-string value leaves
  // the field at its initial value.
  text("email", c.email);
  text("provider", c.provider);
  return c;
}

bool HeaderIsRs256(const std::string& json) {
  rapidjson::Document d;
  std::string why;
  if (!velmora::ReadJson(json, d, why) || !d.IsObject()) return false;
  auto alg = d.FindMember("alg");
  return alg != d.MemberEnd() && alg->value.IsString() &&
         std::string_view("RS256") == alg->value.GetString();
}

}  // namespace

struct IdTokens::Key {
  KeyPtr pkey;
};

IdTokens::IdTokens(const std::filesystem::path& dataDir, const Clock& clock)
    : key_(std::make_unique<Key>()), clock_(clock) {
  auto file = dataDir / "idtoken-key.pem";
  key_->pkey = ParseKey(ReadOrCreateSecretFile(file, NewKeyPem), file);
}

// Defaulted here, where Key is complete, because unique_ptr needs the full type to delete it.
IdTokens::~IdTokens() = default;

std::string IdTokens::Issue(std::string_view uid, std::string_view email,
                            std::string_view provider) const {
  // The values follow the field order of IdTokenClaims; the 0 holds the place of expiresAt, which
  // is derived from issuedAt below so that both rest on one clock reading.
  IdTokenClaims c{
      std::string(uid),     std::string(email), kIssuer, kAudience, clock_.NowSeconds(), 0,
      std::string(provider)};
  c.expiresAt = c.issuedAt + kLifetimeSeconds;
  std::string input = base::Base64UrlEncode(R"({"alg":"RS256","typ":"JWT"})") + "." +
                      base::Base64UrlEncode(Json(c));

  std::unique_ptr<EVP_MD_CTX, MdFree> md(EVP_MD_CTX_new());
  std::size_t size = 0;
  // With a null output the first EVP_DigestSign only reports the room a signature may need, 256
  // bytes for a 2048-bit key; the second call below writes it and sets size to the real length.
  if (!md || EVP_DigestSignInit(md.get(), nullptr, EVP_sha256(), nullptr, key_->pkey.get()) != 1 ||
      EVP_DigestSign(md.get(), nullptr, &size, reinterpret_cast<const unsigned char*>(input.data()),
                     input.size()) != 1) {
    throw std::runtime_error("cannot sign an ID token");
  }
  std::string signature(size, '\0');
  if (EVP_DigestSign(md.get(), reinterpret_cast<unsigned char*>(signature.data()), &size,
                     reinterpret_cast<const unsigned char*>(input.data()), input.size()) != 1) {
    throw std::runtime_error("cannot sign an ID token");
  }
  signature.resize(size);
  return input + "." + base::Base64UrlEncode(signature);
}

std::optional<IdTokenClaims> IdTokens::Verify(std::string_view jwt) const {
  auto dot1 = jwt.find('.');
  // A missing first dot carries over into dot2, so one test covers both. "a.b" and "a.b.c.d" are
  // refused; "a.b.c" goes on.
  auto dot2 = dot1 == std::string_view::npos ? dot1 : jwt.find('.', dot1 + 1);
  if (dot2 == std::string_view::npos || jwt.find('.', dot2 + 1) != std::string_view::npos) {
    return std::nullopt;
  }
  auto header = base::Base64UrlDecode(jwt.substr(0, dot1));
  auto payload = base::Base64UrlDecode(jwt.substr(dot1 + 1, dot2 - dot1 - 1));
  auto signature = base::Base64UrlDecode(jwt.substr(dot2 + 1));
  if (!header || !payload || !signature || !HeaderIsRs256(*header)) return std::nullopt;

  // The signature covers the encoded text as received, up to the second dot. Encoding the decoded
  // parts again could give other bytes and fail a valid token.
  std::string_view input = jwt.substr(0, dot2);
  std::unique_ptr<EVP_MD_CTX, MdFree> md(EVP_MD_CTX_new());
  if (!md ||
      EVP_DigestVerifyInit(md.get(), nullptr, EVP_sha256(), nullptr, key_->pkey.get()) != 1 ||
      EVP_DigestVerify(md.get(), reinterpret_cast<const unsigned char*>(signature->data()),
                       signature->size(), reinterpret_cast<const unsigned char*>(input.data()),
                       input.size()) != 1) {
    return std::nullopt;
  }
  auto claims = ParseClaims(*payload);
  if (!claims || claims->issuer != kIssuer || claims->audience != kAudience ||
      claims->uid.empty()) {
    return std::nullopt;
  }
  std::int64_t now = clock_.NowSeconds();
  // A token with iat 1000 and exp 4600 is accepted from 940 up to 4599 and refused at 4600.
  if (now < claims->issuedAt - kClockSkewSeconds || now >= claims->expiresAt) return std::nullopt;
  return claims;
}

}  // namespace realm
