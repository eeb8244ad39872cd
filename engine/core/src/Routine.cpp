/*
 * Runs coroutines on behalf of components. Start resumes a routine at once, up to its first wait;
 * each wait parks the coroutine by recording in its RoutineEntry what it waits for. RunPhase and
 * RunEndOfFrame later walk the entries and resume those whose wait is over. Every ending, whether
 * normal, by exception or by a stop, goes through Finish, which destroys the coroutine frame.
 * Finished entries stay in the list until no pass is running, so that code called from a routine
 * can start and stop others.
 */
#include "engine/core/Routine.h"

#include <algorithm>

#include "World.h"
#include "engine/core/Time.h"

namespace engine {

bool Coroutine::isDone() const {
  auto entry = entry_.lock();
  // An expired entry counts as done, as does a Coroutine that never had one.
  return !entry || entry->finished;
}

void AsyncOperation::Cancel() {
  if (cancelled_ || done_) return;
  cancelled_ = true;
  // The callback is moved out and the flag set first, so a nested Cancel returns early and the
  // captures are released when this call ends.
  auto onCancel = std::move(onCancel_);
  onCancel_ = nullptr;
  if (onCancel) onCancel();
}

// ---- waits ----------------------------------------------------------------------------------

namespace {
RoutineEntry& Checked(RoutineEntry* entry) {
  if (!entry) throw std::logic_error("a Routine awaited outside StartCoroutine");
  return *entry;
}
// Records the frame of the wait; Ready compares it with the current frame.
void Park(RoutineEntry& e, std::coroutine_handle<> h, RoutineEntry::Wait wait) {
  e.wait = wait;
  e.resumePoint = h;
  e.waitFrame = Time::frameCount();
}
}  // namespace

void detail::SuspendForSeconds(RoutineEntry* entry, std::coroutine_handle<> h, float seconds,
                               bool realtime) {
  RoutineEntry& e = Checked(entry);
  Park(e, h, realtime ? RoutineEntry::Wait::Realtime : RoutineEntry::Wait::Time);
  // An absolute deadline on the chosen clock: a 2 second wait begun at time 5 ends at 7. The
  // scaled clock makes the wait follow the time scale, the realtime one does not.
  e.until = (realtime ? Time::realtimeSinceStartup() : Time::time()) + seconds;
}

void detail::SuspendForFrame(RoutineEntry* entry, std::coroutine_handle<> h) {
  Park(Checked(entry), h, RoutineEntry::Wait::Frame);
}

void detail::SuspendForEndOfFrame(RoutineEntry* entry, std::coroutine_handle<> h) {
  Park(Checked(entry), h, RoutineEntry::Wait::EndOfFrame);
}

void detail::SuspendUntil(RoutineEntry* entry, std::coroutine_handle<> h,
                          std::function<bool()> pred) {
  RoutineEntry& e = Checked(entry);
  Park(e, h, RoutineEntry::Wait::Until);
  e.predicate = std::move(pred);
}

void detail::SuspendForRoutine(RoutineEntry* entry, std::coroutine_handle<> h, Coroutine other) {
  RoutineEntry& e = Checked(entry);
  Park(e, h, RoutineEntry::Wait::Routine);
  // Only the entry's weak link is kept, so waiting doesn't keep the other routine's entry alive.
  e.other = std::move(other.entry_);
}

void detail::SuspendForOperation(RoutineEntry* entry, std::coroutine_handle<> h,
                                 std::shared_ptr<AsyncOperation> op) {
  RoutineEntry& e = Checked(entry);
  Park(e, h, RoutineEntry::Wait::Operation);
  e.operation = std::move(op);
}

// ---- scheduler ------------------------------------------------------------------------------

RoutineScheduler::~RoutineScheduler() {
  Clear();
}

Coroutine RoutineScheduler::Start(Component& owner, Routine routine) {
  auto entry = std::make_shared<RoutineEntry>();
  entry->owner = &owner;
  // Takes the frame over from the Routine; from here Finish is what destroys it.
  entry->root = std::exchange(routine.handle_, {});
  if (!entry->root) return {};
  entry->root.promise().entry = entry.get();
  entry->resumePoint = entry->root;
  entry->startedInPhase = iterating_ ? phase_ : -1;
  entries_.push_back(entry);
  // Both lists are filled before the first Resume, because the body may already stop itself or all
  // routines of its owner.
  owner.routines_.push_back(entry.get());
  Resume(*entry);
  return Coroutine(entry);
}

// Clears the old wait before resuming, since the body may park again and write a new one into the
// same fields. The running flag makes Stop defer to the check after the resume.
void RoutineScheduler::Resume(RoutineEntry& e) {
  e.wait = RoutineEntry::Wait::None;
  e.predicate = nullptr;
  e.operation.reset();
  e.running = true;
  e.resumePoint.resume();
  e.running = false;
  if (e.root.done()) {
    // An exception ends only this routine: it is reported against the owner and doesn't leave the
    // scheduler.
    if (auto error = e.root.promise().error) {
      try {
        std::rethrow_exception(error);
      } catch (const std::exception& ex) {
        World::Report(e.owner, "A routine", ex.what(), &ex);
      } catch (...) {
        World::Report(e.owner, "A routine", "unknown exception", nullptr);
      }
    }
    Finish(e);
  } else if (e.stopped) {
    Finish(e);  // stopped from inside: ends at the wait it just reached
  }
}

void RoutineScheduler::Finish(RoutineEntry& e) {
  if (e.finished) return;
  // Set before anything else, because Cancel and the destructors of the locals can run code that
  // leads back here.
  e.finished = true;
  if (e.owner) std::erase(e.owner->routines_, &e);
  // A routine stopped in mid-wait cancels its operation. After a normal resume the wait is None,
  // so nothing is cancelled.
  if (e.wait == RoutineEntry::Wait::Operation && e.operation && !e.operation->isDone())
    e.operation->Cancel();
  e.operation.reset();
  e.predicate = nullptr;
  auto root = std::exchange(e.root, {});
  e.resumePoint = {};
  if (root) root.destroy();  // runs the destructors of the routine's locals
}

void RoutineScheduler::Stop(RoutineEntry& e) {
  if (e.finished || e.stopped) return;
  e.stopped = true;
  // A frame can't be destroyed while it executes, so a running routine is only marked and Resume
  // finishes it at its next suspension.
  if (!e.running) Finish(e);
}

void RoutineScheduler::StopAll(Component& owner) {
  std::vector<RoutineEntry*> mine;
  // Finish erases from owner.routines_, so the loop walks a swapped-out copy.
  mine.swap(owner.routines_);
  for (RoutineEntry* e : mine) Stop(*e);
}

bool RoutineScheduler::Ready(RoutineEntry& e) {
  using W = RoutineEntry::Wait;
  switch (e.wait) {
    case W::None:
    case W::EndOfFrame:
      // End-of-frame waits are left to RunEndOfFrame; RunPhase must not resume them.
      return false;
    case W::Frame:
      // Strictly later: a routine parked in frame 10 is ready in frame 11, however many phases
      // frame 10 still has.
      return e.waitFrame < Time::frameCount();
    case W::Time:
      return Time::time() + World::kEpsilon >= e.until;
    case W::Realtime:
      return Time::realtimeSinceStartup() + World::kEpsilon >= e.until;
    case W::Until: {
      // Stays false unless the condition completes, so one that throws leaves the routine waiting.
      bool ready = false;
      World::Guard(e.owner, "A WaitUntil condition",
                   [&] { ready = !e.predicate || e.predicate(); });
      return ready;
    }
    case W::Routine: {
      auto other = e.other.lock();
      return !other || other->finished;
    }
    case W::Operation:
      return !e.operation || e.operation->isDone();
  }
  return false;
}

void RoutineScheduler::RunPhase() {
  ++phase_;
  ++iterating_;
  // Routines started during the pass are appended beyond n and wait for a later pass. The
  // appending may move the shared_ptrs, but not the entries they point to.
  const std::size_t n = entries_.size();
  for (std::size_t i = 0; i < n; ++i) {
    RoutineEntry& e = *entries_[i];  // the shared_ptr stays in the list until Compact
    if (e.finished || e.stopped || e.startedInPhase == phase_ || e.resumedInPhase == phase_)
      continue;
    // Ready may have run a user condition, which can itself stop this routine, so the flags are
    // tested again.
    if (!Ready(e) || e.finished || e.stopped) continue;
    // Marked before the resume, so a nested or repeated visit in the same phase skips it.
    e.resumedInPhase = phase_;
    Resume(e);
  }
  --iterating_;
  Compact();
}

void RoutineScheduler::RunEndOfFrame() {
  ++iterating_;
  const std::int64_t frame = Time::frameCount();
  const std::size_t n = entries_.size();
  for (std::size_t i = 0; i < n; ++i) {
    RoutineEntry& e = *entries_[i];
    if (e.finished || e.stopped || e.wait != RoutineEntry::Wait::EndOfFrame) continue;
    if (e.waitFrame > frame) continue;
    e.waitFrame = frame + 1;  // guards against a second resume in this pass
    Resume(e);
  }
  --iterating_;
  Compact();
}

void RoutineScheduler::Compact() {
  // iterating_ is a counter: only the outermost pass may shrink the list, as inner ones would
  // shift the indices of the loops around them.
  if (iterating_) return;
  std::erase_if(entries_, [](const auto& e) { return e->finished; });
}

// Finish unlinks each entry from its owner, so owners must still be alive when this or the
// destructor runs.
void RoutineScheduler::Clear() {
  for (auto& e : entries_) {
    e->stopped = true;
    if (!e->running) Finish(*e);
  }
  entries_.clear();
}

}  // namespace engine
