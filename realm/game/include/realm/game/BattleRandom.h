#pragma once
// The battles' pseudo-random numbers: a small, fast generator (SplitMix64) whose whole state is
// one 64-bit word, so a battle's seed and the round number give the same numbers on every
// machine and after every restart. Never used for anything secret.
#include <cstdint>

namespace realm::game {

class BattleRandom {
 public:
  explicit BattleRandom(std::uint64_t seed) : state_(seed) {}
  // The generator of one round of a battle; `stream` separates independent uses of the round
  // (the fighters' own choices and the resolution).
  static BattleRandom ForRound(std::uint64_t battleSeed, int round, std::uint64_t stream) {
    BattleRandom r(battleSeed ^ (0x9E3779B97F4A7C15ull * static_cast<std::uint64_t>(round + 1)) ^
                   (stream << 48));
    r.Next();
    return r;
  }

  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // 0 <= n < bound (bound > 0).
  int Below(int bound) { return static_cast<int>(Next() % static_cast<std::uint64_t>(bound)); }
  // A real number in [0, 1).
  double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
  double Between(double low, double high) { return low + (high - low) * Unit(); }
  // True with the given chance in percent (0 never, 100 always).
  bool Chance(double percent) { return Unit() * 100.0 < percent; }

 private:
  std::uint64_t state_;
};

}  // namespace realm::game
