// The sounds of the game's events: level-up and coins when the pushed hero changes, a reward
// window's chest sound, the battle result's tune, and the click every button gets.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ComponentOf.h"
#include "SoundFixture.h"
#include "client/net/WebsoketManager.h"
#include "client/presentation/AssetsStorage.h"
#include "client/presentation/BattleResultMusic.h"
#include "client/presentation/ButtonClickSound.h"
#include "client/presentation/ButtonSounds.h"
#include "client/presentation/FeedbackSounds.h"
#include "client/presentation/MusicController.h"
#include "client/presentation/PresentationComponents.h"
#include "client/presentation/WindowSound.h"
#include "client/state/GameState.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/ui/Button.h"

namespace velmora_test {
namespace {

using engine::PlayerPrefs;
using engine::audio::AudioSource;
using velmora::AssetsStorage;

// Each test begins in the Castle scene with the sound bundle fixture already set up.
class EventSoundsTest : public SoundBundleTest {
 protected:
  void SetUp() override {
    SoundBundleTest::SetUp();
    Open("Castle");
  }
  // Sets just the account, level and gold that these tests vary; the other fields keep their
  // defaults.
  static velmora::Ptr<velmora::VelmoraCharacter> Hero(const char* account, int level, int gold) {
    auto hero = std::make_shared<velmora::VelmoraCharacter>();
    hero->accountId = account;
    hero->lvl = level;
    hero->goldCount = gold;
    return hero;
  }
};

TEST_F(EventSoundsTest, APushedHerosHigherLevelOrMoreGoldIsHeard) {
  auto& holder = Holder();
  auto& ws = holder.AddComponent<velmora::WebsoketManager>();
  auto& sounds = holder.AddComponent<velmora::FeedbackSounds>();
  // This hero is in place before the first step, so the first push, with the same values, changes
  // nothing and stays silent.
  velmora::state::MainController::character = Hero("a1", 3, 100);
  engine().Step(1);
  struct Push {
    const char* account;
    int level, gold;
    const char* sound;  // what is heard, "" for nothing
  };
  // The first hero seen is the mark; a new sign-in's hero is a new mark, not a change.
  for (const Push& p : {Push{"a1", 3, 100, ""}, Push{"a1", 3, 130, "6"}, Push{"a1", 4, 180, "5"},
                        Push{"a1", 4, 150, ""}, Push{"a1", 4, 150, ""}, Push{"b2", 9, 9000, ""},
                        Push{"b2", 10, 9000, "5"}}) {
    SCOPED_TRACE(testing::Message() << p.account << " level " << p.level << " gold " << p.gold);
    // The source may not exist before the first sound, hence the null check and the second lookup
    // below. Stopping it keeps the previous push's sound from being heard as this one's.
    auto* source = holder.GetComponent<AudioSource>();
    if (source != nullptr) source->Stop();
    velmora::state::MainController::character = Hero(p.account, p.level, p.gold);
    // The new hero is stored before the signal is sent. The message itself is empty, so the
    // comparison rests on the stored hero.
    ws.events.applied.Emit(velmora::VelmoraMessage{});
    engine().Step(1);
    EXPECT_EQ(Heard(holder.GetComponent<AudioSource>()), p.sound);
  }
  EXPECT_EQ(sounds.lastSound, "levelUp");
}

TEST_F(EventSoundsTest, EventSoundsTakeTheStoredVolumeAndMuteAsTheyAreWhenPlayed) {
  auto& holder = Holder();
  auto& ws = holder.AddComponent<velmora::WebsoketManager>();
  holder.AddComponent<velmora::FeedbackSounds>();
  velmora::state::MainController::character = Hero("a1", 1, 0);
  engine().Step(1);
  PlayerPrefs::SetFloat("SoundVolume", 0.3f);
  PlayerPrefs::SetInt("SoundMute", 1);
  velmora::state::MainController::character = Hero("a1", 1, 5);
  ws.events.applied.Emit(velmora::VelmoraMessage{});
  // No step is run after the signal, so the source must already exist with its volume and mute set
  // when Emit returns.
  auto* source = holder.GetComponent<AudioSource>();
  ASSERT_NE(source, nullptr);
  EXPECT_FLOAT_EQ(source->volume, 0.3f);
  EXPECT_TRUE(source->mute);
  // The source is already there by now, so this shows that mute is read again for each sound and
  // not just when the source is made. Gold going from 5 to 9 gives the second sound.
  PlayerPrefs::SetInt("SoundMute", 0);
  velmora::state::MainController::character = Hero("a1", 1, 9);
  ws.events.applied.Emit(velmora::VelmoraMessage{});
  EXPECT_FALSE(source->mute);
}

TEST_F(EventSoundsTest, ARewardWindowSoundsEachTimeItOpensAndOutlivesIt) {
  auto& window = engine::GameObject::Create("RewardWindow");
  // Inactive before the component is added, so the first activation in the loop is counted as
  // opening 1.
  window.SetActive(false);
  auto& sound = window.AddComponent<velmora::WindowSound>();
  sound.SoundId = 7;
  for (int opening = 1; opening <= 2; ++opening) {
    window.SetActive(true);
    engine().Step(1);
    window.SetActive(false);
    EXPECT_EQ(sound.timesPlayed, opening);
  }
  Open("World");  // the sound is kept across the load
  engine().Step(1);
  // The sound plays on an object of its own, found by name, and not on the window; that lets it go
  // on after the window closes and the scene changes.
  engine::GameObject* held = engine::GameObject::Find("WindowSound");
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(Heard(held->GetComponent<AudioSource>()), "7");
  engine().Advance(4);
  EXPECT_EQ(engine::GameObject::Find("WindowSound"), nullptr) << "gone once the sound is over";
}

TEST_F(EventSoundsTest, TheResultWindowPlaysTheTuneOfTheOutcome) {
  auto& music = Music();
  ASSERT_NE(music.audioSource.get(), nullptr);
  auto& source = *music.audioSource;
  velmora::state::FireAuth::id = "me";
  struct Case {
    int myTeamIs;  // 1 or 2
    int winner;
    bool finished;
    const char* outcome;
    const char* track;  // "" keeps the castle's track
  };
  // The winner is compared with the player's own team: team 2 with winner 2 is a WIN. Winner 0 in
  // a finished battle is a DRAW and plays the same track as a loss. An unfinished battle has no
  // outcome even though winner 1 matches.
  for (const Case& c :
       {Case{1, 1, true, "WIN", "6"}, Case{2, 2, true, "WIN", "6"}, Case{1, 2, true, "LOSE", "15"},
        Case{2, 0, true, "DRAW", "15"}, Case{1, 1, false, "", "1"}}) {
    SCOPED_TRACE(c.outcome);
    // Puts the castle's track back, so a track left by the previous case cannot pass for this
    // one's.
    music.LoadSoundClip(1);
    auto battle = std::make_shared<velmora::Battle>();
    battle->isFinished = c.finished;
    battle->winnerTeam = c.winner;
    // Only the player's own team is filled, under the same id as FireAuth::id, which ties the
    // player to a side.
    auto& team = c.myTeamIs == 1 ? battle->firstTeam : battle->secondTeam;
    team.emplace();
    team->Set("me", Hero("me", 1, 0));
    velmora::state::MainController::battle = battle;
    auto& window = engine::GameObject::Create("afterBattleWindow");
    // The window stays inactive until the component is added and the battle is stored, and opens
    // with both in place.
    window.SetActive(false);
    auto& result = window.AddComponent<velmora::BattleResultMusic>();
    window.SetActive(true);
    engine().Step(1);
    EXPECT_EQ(result.outcome, c.outcome);
    ASSERT_NE(source.clip, nullptr);
    EXPECT_EQ(source.clip->name(), c.track);
    engine::Object::Destroy(window);
    // Lets the destruction finish before the next case makes a window of the same name.
    engine().Step(1);
  }
}

TEST_F(EventSoundsTest, EveryButtonOfALoadedScreenAndEveryLaterOneGetsAClick) {
  content_.Write("scenes/Menu.scene.json", R"({"objects": [
    {"name": "Canvas", "children": [
      {"name": "Play", "components": [{"type": "Button"}]},
      {"name": "Hidden", "active": false, "children": [
        {"name": "Deep", "components": [{"type": "Button"}]}]},
      {"name": "Own", "components": [{"type": "Button"},
        {"type": "ButtonClickSound", "fields": {"SoundId": 3}}]}]}]})");
  PlayerPrefs::SetFloat("SoundVolume", 0.4f);  // read as each button's click is set up
  auto& holder = Holder();
  auto& sounds = holder.AddComponent<velmora::ButtonSounds>();
  // The sweeper starts in the castle, before the menu is loaded, so it has to pick up the buttons
  // of a scene that arrives later.
  sounds.ClickSound = 1;
  engine().Step(1);
  Open("Menu");
  engine().Step(1);
  for (const char* path : {"Canvas/Play", "Canvas/Hidden/Deep", "Canvas/Own"}) {
    SCOPED_TRACE(path);
    engine::GameObject* o = engine::GameObject::FindByPath(path);
    ASSERT_NE(o, nullptr);
    // Exactly one: a button in an inactive branch gets its click too, and "Own", which brings one,
    // gets no second.
    ASSERT_EQ(o->GetComponents<velmora::ButtonClickSound>().size(), 1u);
  }
  engine::GameObject* own = engine::GameObject::FindByPath("Canvas/Own");
  ASSERT_NE(own, nullptr);
  const auto* ownClick = own->GetComponent<velmora::ButtonClickSound>();
  ASSERT_NE(ownClick, nullptr);
  EXPECT_EQ(ownClick->SoundId, 3) << "a button's own click stays";

  // A row made later gets its click within the sweep's half second.
  auto& row = engine::GameObject::Create("Row");
  row.AddComponent<engine::ui::Button>();
  // 0.6 seconds is just over the half second between sweeps, so one is sure to fall after the row
  // was made.
  engine().Advance(0.6);
  ASSERT_NE(row.GetComponent<velmora::ButtonClickSound>(), nullptr);

  // The click is heard in full although the click leaves the screen.
  engine::GameObject* play = engine::GameObject::FindByPath("Canvas/Play");
  ASSERT_NE(play, nullptr);
  velmora_test::ComponentOf<engine::ui::Button>(*play).onClick.Invoke();
  // The scene is changed right after the click, so the button is gone while its sound must still
  // be found on a separate object.
  Open("World");
  engine().Step(1);
  engine::GameObject* click = engine::GameObject::Find("CloseSound");
  ASSERT_NE(click, nullptr);
  auto* source = click->GetComponent<AudioSource>();
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(Heard(source), "1");
  EXPECT_FLOAT_EQ(source->volume, 0.4f);
}

}  // namespace
}  // namespace velmora_test
