/*
 * Waiting players are held in one list per team size, in joining order, and complete matches are
 * cut out of those lists. Take works through the one-a-side list and then the two-a-side list,
 * calling TakeOne until it finds no further match. TakeOne tries the waiting seats in turn as an
 * anchor, collects the seats that fit it and removes the chosen ones. The fit widens with waiting
 * time, so a later Take may match seats that an earlier one left behind.
 */
#include "realm/game/ArenaQueue.h"

#include <algorithm>
#include <cstdlib>

#include "realm/game/ArenaRules.h"

namespace realm::game {

namespace {

MatchWindow Window(const ArenaSeat& s, Clock::TimePoint now) {
  return WindowAfter(std::chrono::duration_cast<std::chrono::seconds>(now - s.since));
}

// Either player's window may accept the other: the longer wait decides.
bool Fits(const ArenaSeat& a, const ArenaSeat& b, Clock::TimePoint now) {
  const MatchWindow wa = Window(a, now), wb = Window(b, now);
  // Widened to long long first, so that the difference of two extreme int ratings cannot overflow.
  const long long rating = std::llabs(static_cast<long long>(a.rating) - b.rating);
  const long long levels = std::llabs(static_cast<long long>(a.lvl) - b.lvl);
  return rating <= std::max(wa.rating, wb.rating) && levels <= std::max(wa.levels, wb.levels);
}

}  // namespace

bool ArenaQueue::Join(int perSide, ArenaSeat seat) {
  // An account may hold one seat over both sizes, so a second Join is refused until Leave or a
  // match removes the first.
  if ((perSide != 1 && perSide != 2) || Contains(seat.accountId)) return false;
  queues_[perSide].push_back(std::move(seat));
  return true;
}

bool ArenaQueue::Leave(std::string_view accountId) {
  bool left = false;
  for (auto& [size, seats] : queues_)
    left |= std::erase_if(seats, [&](const ArenaSeat& s) { return s.accountId == accountId; }) > 0;
  return left;
}

bool ArenaQueue::Contains(std::string_view accountId) const {
  return std::any_of(queues_.begin(), queues_.end(), [&](const auto& q) {
    return std::any_of(q.second.begin(), q.second.end(),
                       [&](const ArenaSeat& s) { return s.accountId == accountId; });
  });
}

std::size_t ArenaQueue::Waiting(int perSide) const {
  const auto it = queues_.find(perSide);
  return it == queues_.end() ? 0 : it->second.size();
}

std::vector<ArenaMatch> ArenaQueue::Take(Clock::TimePoint now) {
  std::vector<ArenaMatch> out;
  for (const int perSide : {1, 2}) {
    ArenaMatch m;
    while (TakeOne(perSide, now, m)) out.push_back(std::move(m));
  }
  return out;
}

bool ArenaQueue::TakeOne(int perSide, Clock::TimePoint now, ArenaMatch& out) {
  auto& seats = queues_[perSide];
  const std::size_t group = static_cast<std::size_t>(2 * perSide);
  if (seats.size() < group) return false;
  for (std::size_t anchor = 0; anchor < seats.size(); ++anchor) {
    const ArenaSeat& a = seats[anchor];
    std::vector<std::size_t> fitting;
    // Seats are compared with the anchor alone, not with each other.
    for (std::size_t i = 0; i < seats.size(); ++i)
      if (i != anchor && Fits(a, seats[i], now)) fitting.push_back(i);
    if (fitting.size() + 1 < group) continue;
    // The closest ratings; between equals, the longer wait (stable sort keeps joining order).
    std::stable_sort(fitting.begin(), fitting.end(), [&](std::size_t x, std::size_t y) {
      return std::llabs(static_cast<long long>(seats[x].rating) - a.rating) <
             std::llabs(static_cast<long long>(seats[y].rating) - a.rating);
    });
    fitting.resize(group - 1);
    std::vector<std::size_t> chosen{anchor};
    chosen.insert(chosen.end(), fitting.begin(), fitting.end());
    // The whole match is assigned anew, which lets Take pass in an object it has already moved
    // from.
    out = ArenaMatch{perSide, {}, {}};
    if (perSide == 1) {
      out.first = {seats[anchor].accountId};
      out.second = {seats[fitting[0]].accountId};
    } else {
      std::stable_sort(chosen.begin(), chosen.end(), [&](std::size_t x, std::size_t y) {
        return seats[x].rating > seats[y].rating;
      });
      // Best and worst play against the middle two: ratings 1500, 1400, 1300 and 1200 give 2700 on
      // both sides.
      out.first = {seats[chosen[0]].accountId, seats[chosen[3]].accountId};
      out.second = {seats[chosen[1]].accountId, seats[chosen[2]].accountId};
    }
    // Erased from the highest index down, since each erase shifts the seats behind it and would
    // make larger indexes wrong.
    std::sort(chosen.begin(), chosen.end(), std::greater<>());
    for (const std::size_t i : chosen) seats.erase(seats.begin() + static_cast<std::ptrdiff_t>(i));
    return true;
  }
  return false;
}

}  // namespace realm::game
