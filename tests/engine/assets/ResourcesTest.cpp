/*
 * Loads pictures and builds game objects from a folder that the settings name as the resources
 * root. The fixture points that setting at a temporary folder and fills it with a picture, a
 * descriptor and an animator description, which Instantiate combines into one object. Settings and
 * the resource cache are shared by the whole process, so both are reset around each test.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/storage/Settings.h"
#include "engine/world/Animator.h"
#include "engine/world/SpriteRenderer.h"
#include "realm/testkit/TempDir.h"

namespace engine::assets {
namespace {

namespace fs = std::filesystem;

class ResourcesTest : public ::testing::Test {
 protected:
  ResourcesTest() {
    Settings::Set("resourcesRoot", dir.path().string());
    // Every test has a new root but uses the same resource names, so a picture cached by an
    // earlier test would otherwise answer for this one.
    Resources::ClearCache();
    gfx::Bitmap picture(20, 30);
    picture.Clear({90, 90, 200, 255});
    fs::create_directories(dir.path() / "Skins");
    std::string error;
    EXPECT_TRUE(picture.SavePng(dir.path() / "Skins/3.png", &error)) << error;
    // Lies one level above Skins, so that Skins/../secret would lead to a real file. A null result
    // for it then comes from the path check, not from a missing picture.
    EXPECT_TRUE(picture.SavePng(dir.path() / "secret.png", &error)) << error;
    // The unnamed stream closes at the end of the statement, so the file is complete before a test
    // reads it. The unknown component name is deliberate input: the figure must still be built.
    std::ofstream(dir.path() / "Skins/3.json")
        << R"({"pixelsPerUnit": 10, "pivot": [0.5, 0], "sortingLayer": "Characters",
              "controller": "Figure", "components": ["NoSuchComponent"]})";
    // The descriptor's controller, Figure, leads to this file in the same folder.
    std::ofstream(dir.path() / "Skins/Figure.animator.json")
        << R"({"parameters": [{"name": "Attack", "type": "trigger"}],
              "states": [{"name": "Idle", "clip": "Idle", "length": 1, "loop": true},
                         {"name": "Attack", "clip": "Attack", "length": 0.6, "next": "Idle"}],
              "default": "Idle",
              "transitions": [{"from": "Any", "to": "Attack",
                               "conditions": [{"param": "Attack"}]}]})";
  }
  // Runs before the members are destroyed, so the setting is cleared while the folder it names
  // still exists.
  ~ResourcesTest() override {
    Settings::Clear();
    Resources::ClearCache();
  }

  realm::testkit::TempDir dir;
  Engine engine;
};

TEST_F(ResourcesTest, OnlyFolderAndPlainNameAreTaken) {
  // The form of the path alone is judged: Background/12 passes although the fixture makes no such
  // folder.
  for (const char* path : {"Skins/3", "Background/12", "Skins/Idle3"}) {
    EXPECT_TRUE(Resources::IsResourcePath(path)) << path;
  }
  for (const char* path : {"", "Skins", "Skins/", "/3", "Skins/../secret", "../secret", "Skins/a/b",
                           "Skins\\3", "Skins/..", "Skins/3..png"}) {
    // The loaders are called as well, since they have to refuse these paths themselves and not
    // count on the caller to ask first.
    EXPECT_FALSE(Resources::IsResourcePath(path)) << path;
    EXPECT_EQ(Resources::LoadSprite(path), nullptr) << path;
    EXPECT_EQ(Resources::Instantiate(path), nullptr) << path;
  }
}

TEST_F(ResourcesTest, AFigureGetsItsPictureAnimatorAndPlacement) {
  GameObject& parent = GameObject::Create("Stage");
  parent.transform().SetPosition({5, 1, 0});
  GameObject* figure = Resources::Instantiate("Skins/3", &parent.transform());
  ASSERT_NE(figure, nullptr);
  EXPECT_EQ(figure->name(), "3(Clone)");
  EXPECT_EQ(figure->transform().parent(), &parent.transform());
  // The figure sits at its parent's place, x = 5, and not at the world's origin.
  EXPECT_FLOAT_EQ(figure->transform().position().x, 5.f);
  auto* renderer = figure->GetComponent<world::SpriteRenderer>();
  ASSERT_NE(renderer, nullptr);
  ASSERT_TRUE(renderer->sprite);
  EXPECT_FLOAT_EQ(renderer->sprite->pixelsPerUnit, 10.f);
  EXPECT_FLOAT_EQ(renderer->sprite->pivotY, 0.f);
  EXPECT_EQ(renderer->sortingLayerName, "Characters");
  auto* animator = figure->GetComponent<world::Animator>();
  ASSERT_NE(animator, nullptr);
  EXPECT_EQ(animator->currentState(), "Idle");
  animator->SetTrigger("Attack");
  // No frame runs between the trigger and this check, so the transition out of Idle has to happen
  // inside SetTrigger.
  EXPECT_EQ(animator->currentState(), "Attack");
  EXPECT_FLOAT_EQ(animator->currentClipLength(), 0.6f);
}

TEST_F(ResourcesTest, MissingResourcesGiveNothing) {
  EXPECT_EQ(Resources::LoadSprite("Skins/4"), nullptr);
  EXPECT_EQ(Resources::Instantiate("Effects/1"), nullptr);
  // A picture without a descriptor is still an object with its picture.
  fs::copy_file(dir.path() / "Skins/3.png", dir.path() / "Skins/5.png");
  // Skins/5.json does not exist, and without a descriptor there is no controller to make an
  // Animator from.
  GameObject* plain = Resources::Instantiate("Skins/5");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->GetComponent<world::Animator>(), nullptr);
}

}  // namespace
}  // namespace engine::assets
