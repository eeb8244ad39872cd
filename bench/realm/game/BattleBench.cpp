// The realm's battles: one round of a 5x5 battle with two skills per fighter (resolving it, and
// resolving it with the record pushed to the clients), and 500 bot battles at once, each playing
// a round a second through the real socket and operations (CPU of the realm's event thread and
// the delay from the round choice to the round's push arriving).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "BenchRealm.h"
#include "KeepAliveHttp.h"
#include "protocol/Json.h"
#include "realm/game/BattleEngine.h"
#include "realm/game/BattleSetup.h"
#include "realm/game/GameModule.h"
#include "realm/testkit/WsClient.h"

namespace {

using velmora_bench::KeepAliveHttp;

using namespace realm::game;

// ---- one round of a 5x5 ----

const Content& SeedContent() {
  // The content is loaded on the first call and kept for the rest of the process, so the cost of
  // loading stays out of the later uses.
  static const Content c = LoadContent(VELMORA_REALM_DATA_DIR);
  return c;
}

// Builds a level 10 fighter with full HP and MP, a sword, a knife and a helmet, so that both hands
// and some armour take part in the round.
velmora::VelmoraCharacter Hero(const std::string& id, const SkillCatalog& catalog,
                               std::vector<std::int64_t> skills) {
  velmora::VelmoraCharacter c;
  c.accountId = id;
  c.lvl = 10;
  c.maxHP = c.HP = 5000;
  c.maxMP = c.MP = 5000;
  c.Wisdom = 10;
  c.Attack = 30;
  c.Mattack = 30;
  c.Armor = 20;
  c.Evasion = 8;
  c.Accuracy = 8;
  c.Critical = 6;
  c.Parry = 3;
  c.Counterattack = 2;
  c.equipmentCharacter = std::make_shared<velmora::EquipmentCharacter>();
  auto sword = std::make_shared<velmora::Item>();
  sword->itemType = velmora::ItemType::RIGHT_HAND;
  sword->kind = velmora::KindType::SWORD;
  c.equipmentCharacter->right_hand_item = sword;
  auto dagger = std::make_shared<velmora::Item>();
  dagger->itemType = velmora::ItemType::LEFT_HAND;
  dagger->kind = velmora::KindType::KNIFE;
  c.equipmentCharacter->left_hand_item = dagger;
  auto helmet = std::make_shared<velmora::Item>();
  helmet->armor = 10;
  c.equipmentCharacter->head_item = helmet;
  std::vector<velmora::Ptr<velmora::Skill>> list;
  // An id missing from the catalog is skipped without an error, so a wrong id in a kit leaves that
  // hero with fewer skills.
  for (const auto id : skills)
    if (const SkillTemplate* t = catalog.Find(id)) list.push_back(MakeSkill(*t, 1, 0));
  c.CharactersSkill = list;
  return c;
}

// The opening state and the choices that the two round benchmarks share. The catalog is declared
// first because the constructor body needs it to build the heroes.
struct FiveOnFive {
  SkillCatalog catalog{SeedContent()};
  BattleState start;
  Choices choices;
  FiveOnFive() {
    // Two skills per fighter, across the branches: damage, area damage, lifesteal, shields,
    // debuffs, silence, heals, dispels.
    const std::vector<std::vector<std::int64_t>> kits = {
        {601, 603}, {602, 803}, {701, 702}, {303, 304}, {201, 202},
        {801, 804}, {502, 503}, {401, 402}, {203, 101}, {805, 705}};
    std::vector<Fighter> first, second;
    // Indexes 0 to 4 form team 1 and 5 to 9 team 2, so hero7 fights in the second team with the
    // kit {401, 402}.
    for (int i = 0; i < 10; ++i) {
      const std::string id = "hero" + std::to_string(i);
      Fighter f = MakeFighter(catalog, Hero(id, catalog, kits[i]), i < 5 ? 1 : 2, false);
      (i < 5 ? first : second).push_back(std::move(f));
      Choice c;
      c.block = {velmora::PartOfBody::HEAD};
      c.hits = {velmora::PartOfBody::CHEST, velmora::PartOfBody::LEGS};
      // The choice uses the same ids that Hero received, and it is stored under the fighter's id.
      c.skills = kits[i];
      choices[id] = c;
    }
    start = StartBattle("bench", 1, velmora::BattleType::FIVE_TO_FIVE, 0, std::move(first),
                        std::move(second));
  }
};

void BM_Round5v5WithSkills(benchmark::State& state) {
  FiveOnFive battle;
  for (auto _ : state) {
    state.PauseTiming();
    // Each iteration resolves the same opening round on its own copy, and the copying is kept out
    // of the measured time.
    BattleState s = battle.start;
    state.ResumeTiming();
    ResolveRound(s, battle.choices);
    benchmark::DoNotOptimize(s.lastResults);
  }
}
BENCHMARK(BM_Round5v5WithSkills)->Unit(benchmark::kMicrosecond);

void BM_Round5v5WithSkillsAndPushText(benchmark::State& state) {
  FiveOnFive battle;
  std::size_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    BattleState s = battle.start;
    state.ResumeTiming();
    ResolveRound(s, battle.choices);
    velmora::VelmoraMessage m;
    // The timed part goes on past the resolving: building the battle record and encoding it as
    // JSON are included.
    m.command = velmora::Command::BATTLE;
    m.battle = std::make_shared<velmora::Battle>(BattleRecord(
        s, "0:30", [](const Fighter&) { return Readiness{}; }, nullptr));
    const std::string text = velmora::Encode(m, {.ignoreNulls = true});
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  // This is the size of the last iteration's text, not a sum over the iterations.
  state.counters["push_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_Round5v5WithSkillsAndPushText)->Unit(benchmark::kMicrosecond);

// ---- 500 battles at once ----

struct Player {
  std::string id, token, battle, foe;
  int round = 0;
  std::unique_ptr<realm::testkit::WsClient> ws;

  void Connect(std::uint16_t port) {
    ws = std::make_unique<realm::testkit::WsClient>(port, "/test");
  }
  void Send(const std::string& text) { ws->Send(text); }
  velmora::Ptr<velmora::VelmoraMessage> Read() {
    const auto text = ws->Receive();
    // A missing text becomes an exception, so a lost session stops the run instead of leaving
    // NextBattle waiting in its loop.
    if (!text) throw std::runtime_error("the session of " + id + " ended or went silent");
    return velmora::Decode<velmora::VelmoraMessage>(*text);
  }
  // The next battle push, passing over the others.
  velmora::Ptr<velmora::Battle> NextBattle() {
    for (;;) {
      const auto m = Read();
      if (m && m->command == velmora::Command::BATTLE && m->battle) return m->battle;
    }
  }
  // Keeps what the next choice needs: the battle's id, its round and the focused enemy. When the
  // push has no focus entry for this player, the previous foe stays.
  void Take(const velmora::Battle& b) {
    battle = b.id.value_or("");
    round = b.round;
    if (b.firstTeamfocus)
      if (const auto* f = b.firstTeamfocus->Find(id); f && *f) foe = **f;
  }
  std::string Auth() const { return "?token=" + token + "&accountId=" + id; }
  // Needs an earlier Take, since the battle and foe come from there. For p0 against foe X the body
  // blocks HEAD under "p0" and hits CHEST under "p0", "hitEnemy", "X".
  std::string ChoiceBody() const {
    return R"({"id":")" + battle + R"(","roundDefense":{")" + id +
           R"(":["HEAD"]},"roundInstant":{")" + id + R"(":{"hitEnemy":{")" + foe +
           R"(":["CHEST"]}}}})";
  }
};

void BM_500BattlesARoundEachSecond(benchmark::State& state) {
  const int battles = static_cast<int>(state.range(0));
  const int seconds = static_cast<int>(state.range(1));
  constexpr int kDrivers = 10;
  for (auto _ : state) {
    realm::bench::BenchRealm realm(std::chrono::milliseconds(200));
    const std::uint16_t port = realm.server.port();
    std::vector<std::unique_ptr<Player>> players;
    {
      // Sign-in runs one player after another on a single connection, which closes with this block
      // before the measuring starts.
      KeepAliveHttp http(port);
      for (int i = 0; i < battles; ++i) {
        auto p = std::make_unique<Player>();
        p->id = "p" + std::to_string(i);
        p->token =
            velmora_bench::ExchangeIdToken(http, realm.idTokens.Issue(p->id, "", "password"));
        p->Connect(port);
        p->Send(velmora_bench::AuthMessage(p->id, p->token));
        // Takes the first message after the sign-in, so a session that ended shows up here.
        p->Read();
        p->Send(R"({"command":"BATTLE_REGISTRATION","code":"ONE_TO_ONE_BOT","stat":"STRENGTH"})");
        p->Take(*p->NextBattle());
        players.push_back(std::move(p));
      }
    }
    // One list per driver thread, so adding a delay needs no lock. The lists are merged after the
    // threads have joined.
    std::vector<std::vector<double>> latencies(kDrivers);
    std::atomic<long> rounds{0};
    // CPU and wall time are counted from here, which leaves the sign-ins and first registrations
    // out of the figures.
    const double cpu0 = realm.LoopCpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<std::thread> drivers;
    for (int d = 0; d < kDrivers; ++d) {
      // The driver number is captured by value because the loop changes it while the threads are
      // starting.
      drivers.emplace_back([&, d] {
        KeepAliveHttp http(port);
        auto tick = t0;
        for (int s = 0; s < seconds; ++s) {
          // With 10 drivers, driver 3 plays players 3, 13, 23 and so on. Each player belongs to
          // one thread, so its socket and fields need no lock.
          for (std::size_t i = static_cast<std::size_t>(d); i < players.size(); i += kDrivers) {
            Player& p = *players[i];
            // The clock starts before the request, so the delay covers the whole HTTP exchange as
            // well as the wait for the push.
            const auto sent = std::chrono::steady_clock::now();
            http.Post("/battle/ready" + p.Auth(), p.ChoiceBody());
            velmora::Ptr<velmora::Battle> b;
            // Battle pushes that still carry the known round are passed over. With round 3 stored,
            // the wait ends at round 4 or later.
            do b = p.NextBattle();
            while (b->round <= p.round);
            latencies[static_cast<std::size_t>(d)].push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sent)
                    .count());
            ++rounds;
            // A finished battle is replaced at once by a new one, which keeps the number of
            // battles steady. Its last round has already been counted above.
            if (b->isFinished) {
              p.Send(
                  R"({"command":"BATTLE_REGISTRATION","code":"ONE_TO_ONE_BOT","stat":"STRENGTH"})");
              velmora::Ptr<velmora::Battle> next;
              // Pushes left over from the ended battle are skipped until an unfinished one at
              // round 0 arrives.
              do next = p.NextBattle();
              while (next->round != 0 || next->isFinished);
              p.Take(*next);
              continue;
            }
            p.Take(*b);
            http.Post("/battle/animationReady" + p.Auth() + "&battleId=" + p.battle);
            // Reading this push here keeps it out of the delay measured for the next choice.
            p.NextBattle();  // the round opens
          }
          // The schedule counts from the common start, not from the end of the work. A driver that
          // falls behind does not sleep until it has caught up.
          tick += std::chrono::seconds(1);
          std::this_thread::sleep_until(tick);
        }
      });
    }
    for (auto& t : drivers) t.join();
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double cpu = realm.LoopCpuSeconds() - cpu0;
    std::vector<double> all;
    for (const auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
    std::sort(all.begin(), all.end());
    // Picks the sample at the truncated position q times the count, capped at the last index. With
    // 5000 sorted samples, 0.50 reads index 2500 and 0.99 reads index 4950.
    const auto at = [&all](double q) {
      return all.empty() ? 0.0
                         : all[std::min(all.size() - 1, static_cast<std::size_t>(q * all.size()))];
    };
    state.counters["rounds_per_s"] = static_cast<double>(rounds) / wall;
    // 100 means the event thread kept one core busy for the whole measured time.
    state.counters["realm_cpu_pct_of_a_core"] = 100.0 * cpu / wall;
    state.counters["push_p50_ms"] = at(0.50);
    state.counters["push_p99_ms"] = at(0.99);
    state.counters["push_max_ms"] = all.empty() ? 0.0 : all.back();
  }
}
// The arguments are 500 battles and 10 seconds. One iteration is a whole run, and real time is
// used because the work happens on other threads than the benchmark's own.
BENCHMARK(BM_500BattlesARoundEachSecond)
    ->Args({500, 10})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
