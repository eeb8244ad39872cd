// The hero panel, the one-shot background and the kept portrait holder: the panel's portrait is
// made again whenever its holder is empty and a missing one is reported once; its bars and counts
// follow the hero record; a tap remembers the screen and opens the sheet (not out of a battle);
// a stored background is shown once and forgotten; the holder survives screen changes alone.
#include <gtest/gtest.h>

#include <string>

#include "GameFixture.h"
#include "client/character/AvaScript.h"
#include "client/character/AvatarResource.h"
#include "client/character/SetBackground.h"
#include "client/character/WornItems.h"
#include "client/core/MainController.h"
#include "client/inventory/DropItem.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/gfx/Sprite.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace {

using engine::GameObject;

// An object without an Image, or an Image without a sprite, gives "(none)", so a failed search for
// a picture id prints that word instead of following a null pointer.
std::string SpriteOf(const GameObject& o) {
  const auto* image = o.GetComponent<engine::ui::Image>();
  return image && image->sprite ? image->sprite->id : "(none)";
}

// SetUp only prepares the hero record. A test calls Panel() itself, after opening the screen it
// wants and after any change to the hero that must be there on the first frame, then steps the
// engine so that the panel fills.
class HeroPanelTest : public velmora_test::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    hero = std::make_shared<velmora::VelmoraCharacter>();
    hero->name = "Wren";
    hero->lvl = 8;
    hero->avatarId = 2;
    hero->HP = 96;
    hero->maxHP = 130;
    hero->MP = 40;
    hero->maxMP = 55;
    hero->Exp = 12;
    // The experience bar takes its maximum from this separate Level object, so Exp 12 with
    // nexlevelexp 300 reads "12 / 300".
    hero->level = std::make_shared<velmora::Level>();
    hero->level->nexlevelexp = 300;
    // The panel reads the hero through this pointer. Tests keep changing the same record through
    // `hero` and expect the panel to follow without being told.
    velmora::MainController::character = hero;
  }
  // A panel with every widget, on the screen that is open now.
  velmora::AvaScript& Panel() {
    // No frame has run when the panel is returned, so its widgets are still unfilled. A test can
    // put its own text in them first and then see whether the panel overwrites it.
    auto& bar = GameObject::Create("HeroPanel");
    bar.AddComponent<engine::RectTransform>();
    auto& panel = bar.AddComponent<velmora::AvaScript>();
    holder = &GameObject::Create("Face", &bar.transform());
    holder->AddComponent<engine::RectTransform>().SetSizeDelta({70, 70});
    panel.avatar = holder;
    const auto label = [&](const char* name) {
      return &GameObject::Create(name, &bar.transform()).AddComponent<engine::ui::Text>();
    };
    panel.namech = label("Name");
    panel.lvl = label("Level");
    panel.HPCount = label("HPCount");
    panel.MPCount = label("MPCount");
    panel.EXPCount = label("EXPCount");
    // The loop goes over the addresses of the panel's three slider fields, so each assignment
    // through the pointer fills one field with a new bar.
    for (auto* bar_ : {&panel.HP, &panel.MP, &panel.EXP})
      *bar_ = &GameObject::Create("Bar", &bar.transform()).AddComponent<engine::ui::Slider>();
    return panel;
  }
  // Counts only the log lines written after `since`. Take that mark with LogMark() before the
  // panel's first frame, or the report made there is missed.
  int Reports(std::uint64_t since) const {
    int n = 0;
    for (const auto& line : engine::log::RecentLines(since))
      if (line.text.find("The hero panel shows no portrait") != std::string::npos) ++n;
    return n;
  }

  velmora::Ptr<velmora::VelmoraCharacter> hero;
  // Null until Panel() runs, and replaced on each further call, so it refers to the holder of the
  // latest panel.
  GameObject* holder = nullptr;
};

TEST_F(HeroPanelTest, ShowsTheHeroAndMakesThePortraitAgainWhenItsHolderIsEmptied) {
  velmora::AvaScript& panel = Panel();
  engine().Step(1);
  ASSERT_EQ(holder->transform().childCount(), 1);
  GameObject* portrait = holder->childObjects().front();
  // The sprite id is searched for a part of the path built from avatarId, here 2, because the rest
  // of the id does not matter to the test.
  EXPECT_NE(SpriteOf(*portrait).find("Avatars/2"), std::string::npos) << SpriteOf(*portrait);
  EXPECT_EQ(portrait->transform().localPosition(), (engine::Vector3{0, 0, 0}));
  EXPECT_EQ(panel.namech->text, "Wren");
  EXPECT_EQ(panel.lvl->text, "8");
  EXPECT_EQ(panel.HPCount->text, "96 / 130");
  EXPECT_EQ(panel.MPCount->text, "40 / 55");
  EXPECT_EQ(panel.EXPCount->text, "12 / 300");
  // The sliders carry the raw numbers, 96 with a maximum of 130, and not a fraction between 0 and
  // 1.
  EXPECT_FLOAT_EQ(panel.HP->value, 96);
  EXPECT_FLOAT_EQ(panel.HP->maxValue, 130);
  EXPECT_FLOAT_EQ(panel.EXP->value, 12);
  EXPECT_FLOAT_EQ(panel.EXP->maxValue, 300);

  // The pushed hero is read every frame; a new look shows once the holder is empty again.
  hero->HP = 50;
  hero->avatarId = 5;
  engine().Step(1);
  EXPECT_EQ(panel.HPCount->text, "50 / 130");
  // Changing avatarId does not by itself have to replace the picture; emptying the holder is what
  // asks for a new one. Two frames leave room for the old portrait to go and the new one to be
  // made.
  engine::Object::Destroy(*portrait);
  engine().Step(2);
  ASSERT_EQ(holder->transform().childCount(), 1);
  EXPECT_NE(SpriteOf(*holder->childObjects().front()).find("Avatars/5"), std::string::npos);
}

TEST_F(HeroPanelTest, AMissingPortraitIsReportedOnceAndThePanelCarriesOn) {
  hero->avatarId = 4040;  // no such picture
  // Marked before the panel exists, so that a report from its very first frame is counted.
  const auto mark = LogMark();
  velmora::AvaScript& panel = Panel();
  // The holder stays empty through all five frames, which gives the panel five occasions to
  // report. A count of 1 therefore shows that it remembers having done so.
  engine().Step(5);
  EXPECT_EQ(holder->transform().childCount(), 0);
  EXPECT_EQ(Reports(mark), 1) << "reported once, not every frame";
  EXPECT_EQ(panel.HPCount->text, "96 / 130") << "the bars go on";
  // The failed look must not stop later attempts: a valid id is picked up on the next frame, and
  // the count of reports stays at 1.
  hero->avatarId = 3;  // a look that has a portrait
  engine().Step(1);
  EXPECT_EQ(holder->transform().childCount(), 1);
  EXPECT_EQ(Reports(mark), 1);
}

TEST_F(HeroPanelTest, WithoutAHeroNothingIsFilled) {
  velmora::MainController::character = nullptr;
  velmora::AvaScript& panel = Panel();
  // Written before the first frame, so that any fill by the panel, even with an empty name, would
  // replace it and fail the test.
  panel.namech->text = "scene text";
  engine().Step(2);
  EXPECT_EQ(panel.namech->text, "scene text");
  EXPECT_EQ(holder->transform().childCount(), 0);
}

TEST_F(HeroPanelTest, ATapRemembersTheScreenAndOpensTheSheetButNeverLeavesABattle) {
  // Each pair holds the screen tapped on and the screen expected afterwards. Only the first spells
  // out std::pair, which is enough for the compiler to deduce the list's element type.
  for (const auto& [screen, opens] :
       {std::pair{"World", "Character"}, {"Castle", "Character"}, {"Battle", "Battle"}}) {
    Open(screen);
    velmora::AvaScript& panel = Panel();
    engine().Step(1);
    panel.LoadCharacterScene();
    engine().Step(1);
    EXPECT_EQ(Scene(), opens) << "tapped on " << screen;
    // The screen is stored even when nothing opens: the Battle case expects "Battle" both as the
    // current scene and as PreviousScene.
    EXPECT_EQ(engine::PlayerPrefs::GetString("PreviousScene"), screen);
  }
}

TEST_F(HeroPanelTest, AStoredBackgroundIsShownOnceAndForgotten) {
  const struct {
    int stored;
    bool shown;
  } cases[] = {{1, true}, {0, false}, {987654, false}};  // a place, none, a missing picture
  for (const auto& c : cases) {
    Open("Castle");
    engine::PlayerPrefs::SetInt("backgroundId", c.stored);
    auto& screen = GameObject::Create("Panel");
    auto& picture = GameObject::Create("Background", &screen.transform());
    picture.AddComponent<engine::ui::Image>();
    // Starts hidden, so an active picture after the frame can only be the component's doing.
    picture.SetActive(false);
    screen.AddComponent<velmora::SetBackground>().background = &picture;
    engine().Step(1);
    EXPECT_EQ(picture.activeSelf(), c.shown) << c.stored;
    if (c.shown) {
      EXPECT_NE(SpriteOf(picture).find("Background/1"), std::string::npos);
    }
    // The default of -1 tells a stored 0 from a missing key: the value has to be reset to 0, not
    // deleted. This holds for the missing picture too, so 987654 is not tried again on the next
    // screen.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("backgroundId", -1), 0) << c.stored;
  }
}

TEST_F(HeroPanelTest, ThePortraitHolderOutlivesScreenChangesAndStaysTheOnlyOne) {
  Open("Character");
  auto& first = GameObject::Create("AvatarResource").AddComponent<velmora::AvatarResource>();
  engine().Step(1);
  ASSERT_EQ(first.avatars.size(), 12u) << "the built-in portraits 1 to 12";
  // Portrait ids count from 1 and the list from 0, so id 3 is the element at index 2.
  EXPECT_EQ(velmora::AvatarResource::Portrait(3), first.avatars[2]);
  Open("World");
  // Comparing addresses shows that the very same component came through the change of screen, not
  // a fresh one with equal contents.
  ASSERT_EQ(velmora::AvatarResource::Find(), &first);
  Open("Character");
  // Stands for coming back to a screen that brings a holder of its own. The newcomer has to go and
  // the first has to stay, since others may already use its portraits.
  GameObject::Create("AvatarResource").AddComponent<velmora::AvatarResource>();
  engine().Step(2);
  EXPECT_EQ(GameObject::FindObjectsOfType<velmora::AvatarResource>().size(), 1u);
  EXPECT_EQ(velmora::AvatarResource::Find(), &first);
}

TEST_F(HeroPanelTest, EachWornPlaceHandsItsItemToItsTileOrShowsItsSilhouette) {
  auto& sheet = GameObject::Create("Worn");
  // One sprite object is shared by both places, and the later checks compare pointers, so they
  // hold only if this same silhouette is put back.
  auto silhouette = std::make_shared<engine::gfx::Sprite>();
  silhouette->id = "ui/slot_right_hand";
  const auto place = [&](const char* name) {
    auto& o = GameObject::Create(name, &sheet.transform());
    auto& image = o.AddComponent<engine::ui::Image>();
    image.sprite = silhouette;
    return &image;
  };
  auto& worn = sheet.AddComponent<velmora::WornItems>();
  worn.right_hand_item = place("RightHand");
  worn.head_item = place("Head");
  // Only the right hand gets a DropItem tile. The head has a bare Image, which covers a place with
  // no tile to hand an item to.
  auto& tile = worn.right_hand_item->gameObject().AddComponent<velmora::DropItem>();
  hero->equipmentCharacter = std::make_shared<velmora::EquipmentCharacter>();
  auto axe = std::make_shared<velmora::Item>();
  axe->id = 77;
  axe->base_item_id = 1107;
  // The axe is worn in two_hand while the sheet has only a right_hand_item picture, so the tile
  // can receive it only if the component also looks at the two-handed slot.
  hero->equipmentCharacter->two_hand = axe;
  engine().Step(1);
  EXPECT_EQ(tile.item, axe) << "a two-handed weapon takes the right hand's place";
  EXPECT_EQ(worn.head_item->sprite, silhouette) << "nothing worn on the head";

  hero->equipmentCharacter->two_hand = nullptr;  // taken off; the realm pushed the hero
  engine().Step(1);
  // Clearing the slot must empty the tile as well as bring the silhouette back; otherwise the tile
  // would still offer an item that is no longer worn.
  EXPECT_EQ(tile.item, nullptr);
  EXPECT_EQ(worn.right_hand_item->sprite, silhouette);
}

}  // namespace
