#pragma once
// The battle screen loaded from the game's own files, against recording peers on loopback: an
// HTTP peer standing in for the game server's operations (it answers "true" and keeps every
// request) and a WebSocket peer that pushes battles and characters through the real-time session,
// as the server does. Time is the engine's virtual clock; the peers' I/O is waited for without
// running frames.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "HttpPeer.h"
#include "PumpUntil.h"
#include "WsPeer.h"
#include "client/app/GameComponents.h"
#include "client/battle/BattleController.h"
#include "client/core/FireAuth.h"
#include "client/core/MainController.h"
#include "client/net/APIManager.h"
#include "client/net/WebsoketManager.h"
#include "client/state/Configuration.h"
#include "client/state/GameState.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/gfx/Sprite.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Input.h"
#include "engine/ui/Toggle.h"
#include "protocol/Json.h"

namespace velmora_test {

inline const std::string kMe = "acc-me";

// A fighter record.
inline velmora::Ptr<velmora::VelmoraCharacter> Fighter(const std::string& id,
                                                       const std::string& name, int avatar, int hp,
                                                       int maxHp = 300, int mp = 80,
                                                       int maxMp = 100) {
  auto c = std::make_shared<velmora::VelmoraCharacter>();
  c->accountId = id;
  c->name = name;
  c->avatarId = avatar;
  c->HP = hp;
  c->maxHP = maxHp;
  c->MP = mp;
  c->maxMP = maxMp;
  c->lvl = 4;
  return c;
}

inline velmora::Ptr<velmora::Skill> SkillOf(std::int64_t id, const std::string& name, int cost,
                                            velmora::DamageType type, int reqLevel = 1) {
  auto s = std::make_shared<velmora::Skill>();
  s->id = id;
  s->baseSkillId = id;
  s->name = name;
  s->iconId = 101;
  s->manaCost = cost;
  s->damageType = type;
  s->active = true;
  s->reqLevel = reqLevel;
  s->maxCooldown = 3;
  s->type = velmora::SkillsType::INSTANT;
  return s;
}

// A battle of two teams; the first member of each team faces the first of the other.
struct BattleScript {
  velmora::Battle battle;

  BattleScript(std::vector<velmora::Ptr<velmora::VelmoraCharacter>> first,
               std::vector<velmora::Ptr<velmora::VelmoraCharacter>> second,
               velmora::BattleType type = velmora::BattleType::NPC) {
    battle.id = "battle-1";
    battle.battleType = type;
    battle.timer = "0:30";
    battle.roundInfo = std::make_shared<velmora::RoundInfo>();
    battle.firstTeam.emplace();
    battle.secondTeam.emplace();
    battle.firstTeamfocus.emplace();
    battle.secondTeamfocus.emplace();
    battle.roundInfo->firstTeamReady.emplace();
    battle.roundInfo->secondTeamReady.emplace();
    for (const auto& f : first) battle.firstTeam->Set(*f->accountId, f);
    for (const auto& f : second) battle.secondTeam->Set(*f->accountId, f);
    for (const auto& f : first) {
      battle.firstTeamfocus->Set(*f->accountId, *second.front()->accountId);
      battle.roundInfo->firstTeamReady->Set(*f->accountId, Ready(false, true));
    }
    for (const auto& f : second) {
      battle.secondTeamfocus->Set(*f->accountId, *first.front()->accountId);
      battle.roundInfo->secondTeamReady->Set(*f->accountId, Ready(false, true));
    }
  }
  static velmora::Ptr<velmora::ReadinessOfPlayers> Ready(bool ready, bool animationFinished) {
    auto r = std::make_shared<velmora::ReadinessOfPlayers>();
    r->isReady = ready;
    r->isAnimationFinished = animationFinished;
    return r;
  }
  velmora::Ptr<velmora::VelmoraCharacter> Member(const std::string& id) {
    if (auto* f = battle.firstTeam->Find(id)) return *f;
    if (auto* s = battle.secondTeam->Find(id)) return *s;
    return nullptr;
  }
  void SetReady(const std::string& id, bool ready, bool animationFinished) {
    auto& team = battle.firstTeam->Contains(id) ? battle.roundInfo->firstTeamReady
                                                : battle.roundInfo->secondTeamReady;
    team->Set(id, Ready(ready, animationFinished));
  }
  // A resolved round: `round` grows, the blows are recorded, readiness starts over.
  void Resolve(const std::string& actor, const std::string& target,
               std::vector<std::pair<velmora::PartOfBody, int>> blows) {
    ++battle.round;
    battle.roundResults.emplace();
    auto result = std::make_shared<velmora::RoundResult>();
    result->instantResults.emplace();
    std::vector<velmora::Ptr<velmora::InstantResult>> list;
    for (auto [part, damage] : blows) {
      auto b = std::make_shared<velmora::InstantResult>();
      b->partOfBody = part;
      b->resultType = velmora::ResultType::DAMAGE;
      b->damage = damage;
      list.push_back(b);
      if (auto m = Member(target)) m->HP = std::max(0, m->HP - damage);
    }
    result->instantResults->Set(target, list);
    battle.roundResults->Set(actor, result);
    for (auto* team : {&battle.roundInfo->firstTeamReady, &battle.roundInfo->secondTeamReady})
      for (auto& [id, r] : **team) r = Ready(false, false);
  }
  std::string Json() const { return velmora::Encode(battle, {.ignoreNulls = true}); }
};

// While it lives, the event system reads the queued keys and text each frame. The last frame's
// keys are forgotten when it ends, so they do not act again in later frames or tests.
struct Keyboard {
  explicit Keyboard(engine::Engine& e) { engine::ui::EventSystem::current().Attach(e); }
  ~Keyboard() {
    engine::ui::EventSystem::current().Detach();
    engine::Input::Reset();
  }
  Keyboard(const Keyboard&) = delete;
  Keyboard& operator=(const Keyboard&) = delete;
};

class BattleScreen : public ::testing::Test {
 protected:
  BattleScreen()
      : http_([this](const SeenRequest& r) -> std::optional<PeerAnswer> {
          std::lock_guard lock(mutex_);
          if (r.target.find("/battle/ready") != std::string::npos) {
            if (holdReady_) return std::nullopt;  // answered by ReleaseHeld
            return PeerAnswer{200, "true"};
          }
          return PeerAnswer{200, "true"};
        }) {}

  void SetUp() override {
    velmora::RegisterGameComponents();
    velmora::GameState::Reset();
    ResetGameState();
    const auto content = std::filesystem::path(VELMORA_SOURCE_DIR) / "content";
    engine::EngineOptions options;
    options.contentRoot = content;
    engine_ = std::make_unique<engine::Engine>(options);
    velmora::FireAuth::id = kMe;
    velmora::FireAuth::VelmoraToken = "tok-battle";
    velmora::Configuration::serverURL = http_.BaseUrl();
    velmora::Configuration::serverWS = ws_.Url();
  }
  void TearDown() override {
    engine_.reset();
    velmora::GameState::Reset();  // the configuration too
    ResetGameState();
  }

  // The network holder with its request and real-time components, kept across screens, with the
  // socket connected.
  void Holder() {
    auto& holder = engine::GameObject::Create("ResourceManger");
    holder.SetTag("ResourceManger");
    engine::Object::DontDestroyOnLoad(holder);
    holder.AddComponent<velmora::APIManager>();
    session_ = &holder.AddComponent<velmora::WebsoketManager>();
    engine_->Step(1);
    session_->AuthWs();
    ASSERT_TRUE(Io([&] { return !ws_.Received().empty(); }));
  }
  // Opens a screen from its file and runs its first frame.
  void Open(const std::string& screen) {
    engine::SceneManager::LoadScene(screen);
    engine_->Step(1);
  }
  // Pushes a message through the socket and runs the frame that applies it.
  void PushText(const std::string& text) {
    const std::size_t before = session_->IncomingMessages.size();
    ws_.SendText(text);
    ASSERT_TRUE(Io([&] { return session_->IncomingMessages.size() > before; }));
    engine_->Step(1);
  }
  void Push(const velmora::Battle& battle) {
    PushText(R"({"command":"BATTLE","code":"SUCCESS","battle":)" +
             velmora::Encode(battle, {.ignoreNulls = true}) + "}");
  }
  void PushCharacter(const velmora::VelmoraCharacter& c) {
    PushText(R"({"command":"UPDATE","code":"SUCCESS","character":)" +
             velmora::Encode(c, {.ignoreNulls = true}) + "}");
  }
  // Lets the socket do real I/O until done holds; virtual time stands still.
  bool Io(const std::function<bool()>& done) {
    return PumpUntil(
        [&] {
          if (session_ && session_->websocket) session_->websocket->Dispatch();
        },
        done);
  }
  // Runs frames until the HTTP peer has seen `count` requests to `path`.
  bool Requested(const std::string& path, std::size_t count) {
    return PumpUntil([&] { engine_->Step(1); }, [&] { return Requests(path).size() >= count; });
  }
  std::vector<SeenRequest> Requests(const std::string& path) const {
    std::vector<SeenRequest> out;
    for (const auto& r : http_.Seen())
      if (r.target.rfind(path, 0) == 0) out.push_back(r);
    return out;
  }
  // Round choices wait for their answer until the test gives it with http_.ReleaseHeld.
  void HoldReady() {
    std::lock_guard lock(mutex_);
    holdReady_ = true;
  }

  // The battle screen shown now, or null.
  static velmora::BattleController* FindScreen() {
    auto* o = engine::GameObject::Find("BattleController");
    return o ? o->GetComponent<velmora::BattleController>() : nullptr;
  }
  // The battle screen; a test without one fails here.
  static velmora::BattleController& Screen() {
    velmora::BattleController* screen = FindScreen();
    if (screen == nullptr) throw std::runtime_error("the battle screen is not shown");
    return *screen;
  }
  bool SetUpDone() {
    return PumpUntil([&] { engine_->Step(1); },
                     [&] { return FindScreen() != nullptr && FindScreen()->InitFinished; },
                     std::chrono::seconds(5));
  }
  static engine::GameObject* Path(const std::string& path) {
    return engine::GameObject::FindByPath(path);
  }
  // The object at the path; a test without it fails here, naming it.
  static engine::GameObject& Must(const std::string& path) {
    engine::GameObject* o = engine::GameObject::FindByPath(path);
    if (o == nullptr) throw std::runtime_error("no object at " + path);
    return *o;
  }
  static bool Shown(const std::string& path) {
    auto* o = Path(path);
    return o != nullptr && o->activeInHierarchy();
  }

  std::unique_ptr<engine::Engine> engine_;
  HttpPeer http_;
  WsPeer ws_;
  velmora::WebsoketManager* session_ = nullptr;
  std::mutex mutex_;
  bool holdReady_ = false;
};

using velmora::KindType;

inline velmora::Ptr<velmora::Item> Hand(velmora::KindType kind) {
  auto item = std::make_shared<velmora::Item>();
  item->kind = kind;
  return item;
}

// The hero who signs in: a knight with two skills, the second learned first.
inline velmora::Ptr<velmora::VelmoraCharacter> Hero() {
  auto me = Fighter(kMe, "Aria", 2, 120, 300, 80, 100);
  me->onBattle = true;
  me->battleId = "battle-1";
  me->equipmentCharacter = std::make_shared<velmora::EquipmentCharacter>();
  me->CharactersSkill.emplace();
  me->CharactersSkill->push_back(SkillOf(11, "Cleave", 20, velmora::DamageType::PHYSICAL, 5));
  me->CharactersSkill->push_back(SkillOf(12, "Ember", 30, velmora::DamageType::MAGIC, 2));
  auto passive = SkillOf(13, "Toughness", 0, velmora::DamageType::ALL, 1);
  passive->active = false;
  me->CharactersSkill->push_back(passive);
  return me;
}

class Battle : public BattleScreen {
 protected:
  void Start(BattleScript& script, velmora::Ptr<velmora::VelmoraCharacter> hero = Hero()) {
    Holder();
    Open("World");
    PushCharacter(*hero);
    Push(script.battle);
    ASSERT_TRUE(SetUpDone());
    engine_->Step(1);  // the first refresh of who is shown
  }
  // Leaves the battle for the world and lets the server push it again: a fresh set-up.
  void Reopen(BattleScript& script, const velmora::Ptr<velmora::VelmoraCharacter>& hero) {
    PushCharacter(*hero);
    Open("World");
    engine_->Step(1);
    Push(script.battle);
    ASSERT_TRUE(SetUpDone());
    engine_->Step(1);
  }
  // The JSON body of the last round choice sent.
  rapidjson::Document LastChoice() {
    rapidjson::Document doc;
    const auto sent = Requests("/battle/ready");
    if (!sent.empty()) doc.Parse(sent.back().body.c_str());
    return doc;
  }
  // The value under a chain of object keys and array indices, or a null value when a step is
  // missing (so a wrong record fails the test instead of stopping it).
  static const rapidjson::Value& At(const rapidjson::Value& v,
                                    std::initializer_list<std::string> path) {
    static const rapidjson::Value none;
    const rapidjson::Value* at = &v;
    for (const std::string& step : path) {
      if (at->IsObject() && at->HasMember(step.c_str()))
        at = &(*at)[step.c_str()];
      else if (at->IsArray() && !step.empty() &&
               std::isdigit(static_cast<unsigned char>(step[0])) && std::stoul(step) < at->Size())
        at = &(*at)[static_cast<rapidjson::SizeType>(std::stoul(step))];
      else
        return none;
    }
    return *at;
  }
  static std::string Str(const rapidjson::Value& v) { return v.IsString() ? v.GetString() : ""; }
  static std::int64_t Int(const rapidjson::Value& v) { return v.IsInt64() ? v.GetInt64() : -1; }
  static std::vector<std::string> Names(const rapidjson::Value& list) {
    std::vector<std::string> out;
    if (list.IsArray())
      for (const auto& v : list.GetArray()) out.push_back(Str(v));
    return out;
  }
  static void Click(const std::string& toggle) {
    auto* t = Must(toggle).GetComponent<engine::ui::Toggle>();
    ASSERT_NE(t, nullptr) << toggle;
    t->SetIsOn(true);
  }
  void PressReady() { Screen().ReadyToBattle(); }
};

inline BattleScript OneOnOne() {
  return BattleScript({Fighter(kMe, "Aria", 2, 120, 300, 80, 100)},
                      {Fighter("npc-rat", "Marsh Rat", 101, 90, 90, 0, 0)});
}

}  // namespace velmora_test
