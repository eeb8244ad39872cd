/*
 * Checks that storage reads fall back from the module's bucket folder to a second folder of built
 * bundles, and that dot-dot paths are refused. The fixture starts an in-process realm whose
 * options name a temporary bundle folder, then puts files in both folders, one of them under the
 * same path in each. The tests fetch over HTTP and tell from the body which folder answered.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "realm/cloud/CloudModule.h"
#include "realm/testkit/HttpClient.h"
#include "realm/testkit/InProcessRealm.h"
#include "realm/testkit/TempDir.h"

namespace realm::cloud {
namespace {

namespace fs = std::filesystem;

void Write(const fs::path& file, const std::string& content) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << content;
}

// The file store serves the bucket folder first and the built bundles behind it.
class BundleFolderTest : public ::testing::Test {
 protected:
  BundleFolderTest() {
    CloudOptions options;
    options.passwordIterations = 1000;
    options.bundleDir = built.path();
    module = std::make_shared<CloudModule>(realm.cloud(), options);
    realm.Keep(module);
    realm.Start();
    Write(built.path() / "Itmes/items.manifest", "built manifest");
    Write(built.path() / "Sound/sound.manifest", "built sound");
    Write(module->storageDir() / "Sound/sound.manifest", "bucket sound");
    Write(realm.dataDir() / "outside.txt", "not served");
  }
  // A wrong status is recorded with EXPECT, so the body still comes back and the caller's own
  // comparison runs too.
  std::string Object(const std::string& escapedPath, int expectedStatus = 200) {
    auto a = testkit::Http(realm.cloudPort(), "GET", "/v1/storage/object?path=" + escapedPath, "");
    EXPECT_EQ(a.status, expectedStatus) << escapedPath << " " << a.body;
    return a.body;
  }

  // Declared before the realm and so destroyed after it: the folder object outlives the realm that
  // was given its path.
  testkit::TempDir built;
  testkit::InProcessRealm realm;
  std::shared_ptr<CloudModule> module;
};

TEST_F(BundleFolderTest, BuiltBundlesAreServedWhereTheBucketHasNoFile) {
  EXPECT_EQ(Object("%2FItmes%2Fitems.manifest"), "built manifest");
  EXPECT_EQ(Object("%2FSound%2Fsound.manifest"), "bucket sound") << "the bucket's file wins";
  auto url = testkit::Http(realm.cloudPort(), "GET",
                           "/v1/storage/downloadUrl?path=%2FItmes%2Fitems.manifest", "");
  EXPECT_EQ(url.status, 200) << url.body;
  Object("%2FSkills%2Fskills", 404);
}

TEST_F(BundleFolderTest, TheBundleFolderIsNotLeftEither) {
  // %2F arrives as a slash once unescaped: the third path starts in a known folder and climbs one
  // level above the root, as Itmes/../../x.
  for (const char* path : {"..%2Foutside.txt", "%2F..%2F..%2Foutside.txt", "Itmes%2F..%2F..%2Fx"}) {
    auto a =
        testkit::Http(realm.cloudPort(), "GET", std::string("/v1/storage/object?path=") + path, "");
    EXPECT_EQ(a.status, 400) << path;
    EXPECT_EQ(a.body.find("not served"), std::string::npos);
  }
}

}  // namespace
}  // namespace realm::cloud
