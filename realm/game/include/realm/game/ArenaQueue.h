#pragma once
// The players waiting for an arena battle, one queue per size (one or two a side). A group is
// taken out as soon as it fits: the player who has waited longest picks the closest ratings among
// those within the match window (rating and level, ArenaRules.h) of either player, the window
// widening with the wait. Two a side: the strongest and the weakest of the four against the two
// in the middle. Thread: the realm's event thread only.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "realm/server/Clock.h"

namespace realm::game {

struct ArenaSeat {
  std::string accountId;
  int rating = 0;
  int lvl = 1;
  Clock::TimePoint since;
};

struct ArenaMatch {
  int perSide = 1;
  std::vector<std::string> first, second;
};

class ArenaQueue {
 public:
  // False when the account waits already (in either queue) or perSide is not 1 or 2.
  bool Join(int perSide, ArenaSeat seat);
  // False when the account was waiting in no queue.
  bool Leave(std::string_view accountId);
  bool Contains(std::string_view accountId) const;
  std::size_t Waiting(int perSide) const;

  // Every group that fits at `now`, taken out of the queues, oldest waiter first.
  std::vector<ArenaMatch> Take(Clock::TimePoint now);

 private:
  bool TakeOne(int perSide, Clock::TimePoint now, ArenaMatch& out);

  std::map<int, std::vector<ArenaSeat>> queues_;  // per side -> seats in joining order
};

}  // namespace realm::game
