// Music by screen, click sounds, and the settings screen's switch, sliders and version, on the
// built sound bundle and the virtual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>

#include "ComponentOf.h"
#include "SoundFixture.h"
#include "client/core/AdvertisingService.h"
#include "client/presentation/AssetsStorage.h"
#include "client/presentation/ButtonClickSound.h"
#include "client/presentation/GameSettings.h"
#include "client/presentation/MusicController.h"
#include "client/presentation/PresentationComponents.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace velmora_test {
namespace {

using engine::PlayerPrefs;
using engine::audio::AudioSource;
using velmora::AssetsStorage;

// Checks music, click sounds and the settings screen by building the objects in code, stepping the
// engine and reading back the audio sources. The helpers step one frame before they return, so a
// component has started by the time a test looks at it; a preference it reads at start must be
// stored before the helper is called. The second fixture adds the settings widgets and connects
// their change events by hand, so moving a widget runs through the component into the stored
// preferences and the sources already in the scene.
class SoundTest : public SoundBundleTest {
 protected:
  // Names the clip assigned to the player whether or not it is sounding, which sets it apart from
  // Heard. A missing source or clip gives "", and std::stoi throws on that, so callers that want a
  // number need a clip to be there.
  static std::string Track(const velmora::MusicController& music) {
    const AudioSource* s = music.audioSource.get();
    return s && s->clip ? s->clip->name() : "";
  }
  // A button with a click sound, started.
  engine::GameObject& ClickButton(int soundId, bool closing, engine::Transform* parent = nullptr) {
    auto& o = engine::GameObject::Create("Button", parent);
    o.AddComponent<engine::ui::Button>();
    auto& click = o.AddComponent<velmora::ButtonClickSound>();
    // Both fields are set before the step, because the first frame sets the sound up from them: a
    // closing button gets no source of its own, another one gets the clip of this id.
    click.SoundId = soundId;
    click.isClosedButton = closing;
    engine().Step(1);
    return o;
  }
};

TEST_F(SoundTest, TheMusicFollowsTheScreen) {
  // The screen is opened before the player exists, since the player picks its first track from the
  // screen that is current when it starts.
  Open("Auth");
  auto& music = Music();
  EXPECT_EQ(Track(music), "0");
  ASSERT_NE(music.audioSource.get(), nullptr);
  EXPECT_TRUE(music.audioSource->isPlaying());
  EXPECT_TRUE(music.audioSource->loop);
  std::set<int> worldTracks;
  // Even visits go to the battle and odd ones to the world, twenty each. Going through the castle
  // first puts track 1 on, so a number from 2 to 5 or 7 to 14 must have been chosen on this visit.
  for (int visit = 0; visit < 40; ++visit) {
    Open("Castle");
    engine().Step(1);
    EXPECT_EQ(Track(music), "1") << "the castle always plays track 1";
    Open(visit % 2 ? "World" : "Battle");
    engine().Step(1);
    const int track = std::stoi(Track(music));
    if (visit % 2) {
      EXPECT_TRUE(track >= 7 && track <= 14) << track;
      worldTracks.insert(track);
    } else {
      EXPECT_TRUE(track >= 2 && track <= 5) << track;
    }
    // A screen without music of its own keeps what plays.
    Open("Inventory");
    // The number is compared with the one read before the load, so a new random pick here would
    // show up within the forty visits.
    engine().Step(1);
    EXPECT_EQ(std::stoi(Track(music)), track);
  }
  // Eight tracks are possible. With even odds, twenty visits would all land on one track with a
  // chance of 1 in 8 to the 19th, so this does not fail by bad luck.
  EXPECT_GT(worldTracks.size(), 1u) << "the world picks its track at random";
}

TEST_F(SoundTest, EveryGeneratedTrackLoopsWithoutASeam) {
  // The range includes 6, which lies outside the numbers the screen test accepts.
  for (int id = 0; id <= 14; ++id) {
    SCOPED_TRACE(id);
    const auto clip = AssetsStorage::GetMusic(id);
    ASSERT_TRUE(clip);
    const auto& pcm = clip->pcm();
    // Makes sure the loop below compares at least two pairs and that size() - 2 cannot wrap
    // around.
    ASSERT_GT(pcm.size(), 4u);
    // The largest step between neighbouring samples of one channel. The two channels alternate in
    // the buffer, so neighbours are two values apart: 0 and 2, 2 and 4, and so on.
    float inside = 0;
    for (std::size_t i = 2; i < pcm.size(); i += 2)
      inside = std::max(inside, std::abs(pcm[i] - pcm[i - 2]));
    // The step from the last sample back to the first is one the music makes anyway.
    EXPECT_LE(std::abs(pcm[0] - pcm[pcm.size() - 2]), inside);
    // A constant clip would pass the seam check with 0 <= 0; this turns it away.
    EXPECT_GT(inside, 0.f);
    // Nor does it dip to silence around the loop point.
    const std::size_t edge = 2 * 441;  // 10 ms each side
    // Root mean square of the values from "from" up to but not including "to", over both channels.
    // The range must not be empty, because the sum is divided by its length.
    auto rms = [&](std::size_t from, std::size_t to) {
      double sum = 0;
      for (std::size_t i = from; i < to; ++i) sum += pcm[i] * pcm[i];
      return std::sqrt(sum / static_cast<double>(to - from));
    };
    // Squares the two edge levels, averages them and takes the root, which gives the level of both
    // edges taken as one stretch. Levels of 0.3 and 0.4 give sqrt((0.09 + 0.16) / 2), about 0.35;
    // with 0.5 for the whole clip the limit is 0.2, so that passes.
    const double around = std::sqrt(
        (std::pow(rms(0, edge), 2) + std::pow(rms(pcm.size() - edge, pcm.size()), 2)) / 2);
    EXPECT_GT(around, 0.4 * rms(0, pcm.size()));
  }
}

TEST_F(SoundTest, TheTrackPlayingGoesOnWhenTheSameNumberComesUp) {
  Open("Castle");
  auto& music = Music();
  // Marked after the player has started, so anything logged while it chose its first track does
  // not count.
  const auto mark = LogMark();
  const auto* playing = music.audioSource->playing();
  music.LoadSoundClip(1);
  EXPECT_EQ(music.audioSource->playing(), playing);
  EXPECT_FALSE(Logged(mark, "SET NEW Music"));
  // The same mark serves again: a real change does write the message, which gives its absence
  // above a meaning.
  music.LoadSoundClip(7);
  EXPECT_TRUE(Logged(mark, "SET NEW Music"));
  EXPECT_EQ(Track(music), "7");
}

TEST_F(SoundTest, TheMusicStartsWithTheStoredVolumeAndMute) {
  PlayerPrefs::SetFloat("MusicVolume", 0.3f);
  PlayerPrefs::SetInt("SoundMute", 1);
  Open("Auth");
  auto& music = Music();
  EXPECT_FLOAT_EQ(music.audioSource->volume, 0.3f);
  EXPECT_TRUE(music.audioSource->mute);
}

TEST_F(SoundTest, WithoutTheSoundBundleTheMusicAndClicksStaySilent) {
  // Undoes the load made in SetUp. TearDown calls UnloadAll again, so the call has to bear being
  // repeated.
  AssetsStorage::UnloadAll();
  Open("World");
  auto& music = Music();
  EXPECT_EQ(Track(music), "");
  auto& button = ClickButton(1, false);
  // Invoke runs the listeners directly, with no pointer involved. The button still has a source at
  // this point, just nothing to play on it.
  velmora_test::ComponentOf<engine::ui::Button>(button).onClick.Invoke();
  EXPECT_FALSE(velmora_test::ComponentOf<AudioSource>(button).isPlaying());
}

TEST_F(SoundTest, AButtonClicksWithTheStoredVolumeAndMute) {
  PlayerPrefs::SetFloat("SoundVolume", 0.25f);
  auto& button = ClickButton(2, false);
  auto* source = button.GetComponent<AudioSource>();
  ASSERT_NE(source, nullptr);
  ASSERT_TRUE(source->clip);
  EXPECT_EQ(source->clip->name(), "2");
  EXPECT_FLOAT_EQ(source->volume, 0.25f);
  EXPECT_FALSE(source->mute);
  EXPECT_FALSE(source->isPlaying()) << "it waits for a click";
  velmora_test::ComponentOf<engine::ui::Button>(button).onClick.Invoke();
  EXPECT_TRUE(source->isPlaying());

  // Written straight to the preferences, not through the settings screen, so only a button built
  // afterwards is examined.
  PlayerPrefs::SetInt("SoundMute", 1);
  auto& later = ClickButton(2, false);
  EXPECT_TRUE(velmora_test::ComponentOf<AudioSource>(later).mute)
      << "a later button reads the stored mute";
}

TEST_F(SoundTest, AClosingButtonIsHeardInFullAfterItsWindowIsGone) {
  auto& window = engine::GameObject::Create("Window");
  // The button is a child of the window and is destroyed with it, so the click can be heard to its
  // end only from an object outside the window.
  auto& close = ClickButton(0, true, &window.transform());
  EXPECT_EQ(close.GetComponent<AudioSource>(), nullptr) << "its click plays elsewhere";
  velmora_test::ComponentOf<engine::ui::Button>(close).onClick.Invoke();
  engine::Object::Destroy(window);
  engine().Step(2);
  engine::GameObject* sound = engine::GameObject::Find("CloseSound");
  ASSERT_NE(sound, nullptr);
  auto* source = sound->GetComponent<AudioSource>();
  ASSERT_NE(source, nullptr);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_FALSE(source->mute);
  // The object removes itself while the clock advances. A Ref reads as null after that, where the
  // raw pointer would dangle.
  const engine::Ref<engine::GameObject> held(sound);
  // The checks fall about 0.9 s and 1.4 s after the sound was found, so the removal must come
  // between them, well inside 2 s.
  engine().Advance(0.9);
  EXPECT_NE(held.get(), nullptr) << "kept a second after the click ends";
  engine().Advance(0.5);
  EXPECT_EQ(held.get(), nullptr) << "and gone before the 2 s limit";
}

TEST_F(SoundTest, AClosingButtonsClickTakesTheSwitchPressedSinceItWasSetUp) {
  auto& close = ClickButton(0, true);
  // The preferences change between set-up and click, so the values checked below can only have
  // been read at the click.
  PlayerPrefs::SetInt("SoundMute", 1);
  PlayerPrefs::SetFloat("SoundVolume", 0.2f);
  velmora_test::ComponentOf<engine::ui::Button>(close).onClick.Invoke();
  engine::GameObject* sound = engine::GameObject::Find("CloseSound");
  ASSERT_NE(sound, nullptr);
  auto* source = sound->GetComponent<AudioSource>();
  ASSERT_NE(source, nullptr);
  EXPECT_TRUE(source->mute) << "its sound is a new source, which reads the stored switch";
  EXPECT_FLOAT_EQ(source->volume, 0.2f);
}

// The settings screen built from its widgets, with a music player and a button in the scene.
class GameSettingsTest : public SoundTest {
 protected:
  velmora::GameSettings& Settings() {
    auto& root = engine::GameObject::Create("Settings");
    auto& group = engine::GameObject::Create("SoundSwitch", &root.transform())
                      .AddComponent<engine::ui::ToggleGroup>();
    auto toggle = [&](const char* name) {
      auto& t =
          engine::GameObject::Create(name, &root.transform()).AddComponent<engine::ui::Toggle>();
      // Sharing a group makes the two toggles exclusive: turning one on turns the other off.
      t.SetGroup(&group);
      return &t;
    };
    auto slider = [&](const char* name) {
      return &engine::GameObject::Create(name, &root.transform())
                  .AddComponent<engine::ui::Slider>();
    };
    auto& s = root.AddComponent<velmora::GameSettings>();
    s.On = toggle("On");
    s.Off = toggle("Off");
    s.SliderSound = slider("SliderSound");
    s.SliderMusic = slider("SliderMusic");
    s.Version =
        &engine::GameObject::Create("Version", &root.transform()).AddComponent<engine::ui::Text>();
    s.Message = &engine::GameObject::Create("Message", &root.transform())
                     .AddComponent<engine::ui::InputField>();
    // Listening to On alone covers both directions, since pressing Off changes On through the
    // group. The reference s names the component itself, so the captures outlive this function for
    // as long as the component does.
    s.On->onValueChanged.AddListener(s, [&s](const engine::Arg&) { s.TurnSound(); });
    s.SliderSound->onValueChanged.AddListener(s, [&s](const engine::Arg&) { s.SetVolume(); });
    s.SliderMusic->onValueChanged.AddListener(s, [&s](const engine::Arg&) { s.SetVolumeMusci(); });
    // The listeners are already attached when the component starts and fills the widgets, so a
    // stored value overwritten by that filling would be noticed.
    engine().Step(1);
    return s;
  }
};

TEST_F(GameSettingsTest, TheScreenShowsTheStoredSettingsAndTheVersion) {
  struct Case {
    int mute;
    float sound, music;
  };
  // The two cases differ in every value, so no fixed default can satisfy both.
  for (const Case& c : {Case{1, 0.2f, 0.7f}, Case{0, 0.9f, 0.1f}}) {
    SCOPED_TRACE(c.mute);
    PlayerPrefs::SetInt("SoundMute", c.mute);
    PlayerPrefs::SetFloat("SoundVolume", c.sound);
    PlayerPrefs::SetFloat("MusicVolume", c.music);
    auto& s = Settings();
    EXPECT_EQ(s.Off->isOn, c.mute == 1);
    EXPECT_EQ(s.On->isOn, c.mute != 1);
    EXPECT_FLOAT_EQ(s.SliderSound->value, c.sound);
    EXPECT_FLOAT_EQ(s.SliderMusic->value, c.music);
    EXPECT_EQ(s.Version->text, "Version: 1.0.8");
    EXPECT_EQ(PlayerPrefs::GetInt("SoundMute"), c.mute) << "filling the screen stores nothing";
    // The old screen is removed and a frame passes before the next case builds another one.
    engine::Object::Destroy(s.gameObject());
    engine().Step(1);
  }
}

TEST_F(GameSettingsTest, TheSwitchMutesEverySourceAtOnceAndEveryLaterOne) {
  Open("World");
  auto& music = Music();
  auto& button = ClickButton(1, false);
  auto& s = Settings();
  ASSERT_TRUE(s.On->isOn);
  // Off switches On off through the group, and On's listener then stores the mute and applies it
  // to the sources in the scene.
  s.Off->SetIsOn(true);
  EXPECT_FALSE(s.On->isOn);
  EXPECT_EQ(PlayerPrefs::GetInt("SoundMute"), 1);
  EXPECT_TRUE(music.audioSource->mute);
  EXPECT_TRUE(velmora_test::ComponentOf<AudioSource>(button).mute);
  EXPECT_TRUE(velmora_test::ComponentOf<AudioSource>(ClickButton(1, false)).mute);
  s.On->SetIsOn(true);
  EXPECT_EQ(PlayerPrefs::GetInt("SoundMute"), 0);
  EXPECT_FALSE(music.audioSource->mute);
  EXPECT_FALSE(velmora_test::ComponentOf<AudioSource>(button).mute);
}

TEST_F(GameSettingsTest, TheSoundSliderLeavesTheMusicAloneAndTheMusicSliderTheSounds) {
  // Both volumes start equal, so a slider that reached the wrong source would move it away from
  // 0.5.
  PlayerPrefs::SetFloat("MusicVolume", 0.5f);
  PlayerPrefs::SetFloat("SoundVolume", 0.5f);
  Open("World");
  auto& music = Music();
  auto& button = ClickButton(1, false);
  auto& s = Settings();
  s.SliderSound->SetValue(0.2f);
  EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("SoundVolume"), 0.2f);
  EXPECT_FLOAT_EQ(velmora_test::ComponentOf<AudioSource>(button).volume, 0.2f);
  EXPECT_FLOAT_EQ(music.audioSource->volume, 0.5f);
  s.SliderMusic->SetValue(0.8f);
  EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("MusicVolume"), 0.8f);
  EXPECT_FLOAT_EQ(music.audioSource->volume, 0.8f);
  EXPECT_FLOAT_EQ(velmora_test::ComponentOf<AudioSource>(button).volume, 0.2f);
}

TEST_F(GameSettingsTest, TheRewardedVideoEntryIsPaidByThisScreen) {
  auto& s = Settings();
  EXPECT_EQ(velmora::GameSettings::instance.get(), &s);
  PlayerPrefs::SetInt("RewardKey", 1);
  PlayerPrefs::SetInt("BattleCount", 3);
  // A provider that shows every video to its end at once, as a patient player would watch it.
  velmora::AdvertisingService::SetProvider([](int, std::function<void()> watched) { watched(); });
  const auto mark = LogMark();
  s.ShowRewardedAd();
  // The provider is static and would stay in place for later tests. The video ends inside
  // ShowRewardedAd, so the results are ready without a step.
  velmora::AdvertisingService::SetProvider(nullptr);
  EXPECT_EQ(PlayerPrefs::GetInt("RewardKey"), 0);
  EXPECT_EQ(PlayerPrefs::GetInt("BattleCount"), 0) << "the payout ran";
  EXPECT_TRUE(Logged(mark, "Failed")) << "no server here to pay the crystals";
}

}  // namespace
}  // namespace velmora_test
