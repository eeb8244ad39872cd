#pragma once
// Routines: C++20 coroutines stepped by the frame loop, started with Component::StartCoroutine.
//
//   engine::Routine Blink() {
//     for (;;) {
//       co_await engine::WaitForSeconds{0.5f};
//       ...
//     }
//   }
//   StartCoroutine(Blink());
//
// Waits: WaitForSeconds (scaled time), WaitForSecondsRealtime, NextFrame (the next frame's routine
// phase), WaitForEndOfFrame, WaitUntil(predicate), another Routine (run nested, its exception
// propagates to the awaiting routine), a Coroutine handle (until that routine has ended), an
// AsyncOperation (until the operation completes).
//
// Order inside a frame (see Engine.h for the whole frame): after LateUpdate the routine phase
// resumes, in the order the routines were started, each routine whose wait is over: next-frame
// waits from an earlier frame, time waits whose end time has been reached, predicates that now
// hold, finished routines and completed operations. A routine started during the phase runs to its
// first wait at once and is considered from the next frame on; a routine is resumed at most once
// per phase. Then, after the phase, WaitForEndOfFrame continuations run in start order.
//
// A routine belongs to its component: when the component is disabled or destroyed, or
// StopCoroutine is called, the routine's frame is destroyed at its current wait (the destructors
// of its locals run, nothing after the wait runs) and an AsyncOperation it waited for is
// cancelled. An exception escaping a routine ends it and is logged and sent to the crash log.
// Main thread only.
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace engine {

struct RoutineEntry;
class Routine;
class Coroutine;

namespace detail {
void SuspendForRoutine(RoutineEntry* entry, std::coroutine_handle<> h, Coroutine other);
}  // namespace detail

struct WaitForSeconds {
  float seconds = 0;
};
struct WaitForSecondsRealtime {
  float seconds = 0;
};
struct NextFrame {};
struct WaitForEndOfFrame {};
struct WaitUntil {
  std::function<bool()> predicate;
};

// The handle StartCoroutine gives back. It does not keep the routine alive.
class Coroutine {
 public:
  Coroutine() = default;
  // True once the routine has ended (finished, stopped or failed), and for an empty handle.
  bool isDone() const;

 private:
  friend class Component;
  friend class RoutineScheduler;
  friend void detail::SuspendForRoutine(RoutineEntry*, std::coroutine_handle<>, Coroutine);
  explicit Coroutine(std::weak_ptr<RoutineEntry> entry) : entry_(std::move(entry)) {}
  std::weak_ptr<RoutineEntry> entry_;
};

// Completion flag of an operation pumped by the engine (an HTTP request, a download...). The
// operation calls Complete() on the main thread; a routine awaiting it continues in the routine
// phase. When the awaiting routine is stopped first, Cancel() runs the cancel handler once, so the
// operation can abort its work.
class AsyncOperation {
 public:
  static std::shared_ptr<AsyncOperation> Create() { return std::make_shared<AsyncOperation>(); }

  bool isDone() const { return done_; }
  bool isCancelled() const { return cancelled_; }
  void Complete() { done_ = true; }
  void SetCancelHandler(std::function<void()> onCancel) { onCancel_ = std::move(onCancel); }
  void Cancel();

 private:
  bool done_ = false;
  bool cancelled_ = false;
  std::function<void()> onCancel_;
};

namespace detail {
void SuspendForSeconds(RoutineEntry* entry, std::coroutine_handle<> h, float seconds,
                       bool realtime);
void SuspendForFrame(RoutineEntry* entry, std::coroutine_handle<> h);
void SuspendForEndOfFrame(RoutineEntry* entry, std::coroutine_handle<> h);
void SuspendUntil(RoutineEntry* entry, std::coroutine_handle<> h, std::function<bool()> pred);
void SuspendForOperation(RoutineEntry* entry, std::coroutine_handle<> h,
                         std::shared_ptr<AsyncOperation> op);

template <class F>
struct WaitAwaiter {
  RoutineEntry* entry;
  F suspend;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) { suspend(entry, h); }
  void await_resume() const noexcept {}
};
template <class F>
WaitAwaiter(RoutineEntry*, F) -> WaitAwaiter<F>;
}  // namespace detail

class [[nodiscard]] Routine {
 public:
  struct promise_type {
    RoutineEntry* entry = nullptr;   // set when started or awaited
    std::coroutine_handle<> parent;  // the routine awaiting this one, if nested
    std::exception_ptr error;

    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    auto final_suspend() noexcept {
      struct Final {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
          auto parent = h.promise().parent;
          return parent ? parent : std::noop_coroutine();
        }
        void await_resume() const noexcept {}
      };
      return Final{};
    }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }

    auto await_transform(WaitForSeconds w) {
      return detail::WaitAwaiter{entry,
                                 [s = w.seconds](RoutineEntry* e, std::coroutine_handle<> h) {
                                   detail::SuspendForSeconds(e, h, s, false);
                                 }};
    }
    auto await_transform(WaitForSecondsRealtime w) {
      return detail::WaitAwaiter{entry,
                                 [s = w.seconds](RoutineEntry* e, std::coroutine_handle<> h) {
                                   detail::SuspendForSeconds(e, h, s, true);
                                 }};
    }
    auto await_transform(NextFrame) {
      return detail::WaitAwaiter{entry, [](RoutineEntry* e, std::coroutine_handle<> h) {
                                   detail::SuspendForFrame(e, h);
                                 }};
    }
    auto await_transform(WaitForEndOfFrame) {
      return detail::WaitAwaiter{entry, [](RoutineEntry* e, std::coroutine_handle<> h) {
                                   detail::SuspendForEndOfFrame(e, h);
                                 }};
    }
    auto await_transform(WaitUntil w) {
      return detail::WaitAwaiter{
          entry, [p = std::move(w.predicate)](RoutineEntry* e, std::coroutine_handle<> h) mutable {
            detail::SuspendUntil(e, h, std::move(p));
          }};
    }
    auto await_transform(Coroutine other) {
      return detail::WaitAwaiter{
          entry, [o = std::move(other)](RoutineEntry* e, std::coroutine_handle<> h) mutable {
            detail::SuspendForRoutine(e, h, std::move(o));
          }};
    }
    auto await_transform(std::shared_ptr<AsyncOperation> op);
    auto await_transform(Routine&& child);
  };

  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  ~Routine() { Reset(); }

 private:
  friend class RoutineScheduler;
  explicit Routine(std::coroutine_handle<promise_type> h) : handle_(h) {}
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  std::coroutine_handle<promise_type> handle_;
};

inline auto Routine::promise_type::await_transform(std::shared_ptr<AsyncOperation> op) {
  struct Awaiter {
    RoutineEntry* entry;
    std::shared_ptr<AsyncOperation> op;
    bool await_ready() const noexcept { return !op || op->isDone(); }
    void await_suspend(std::coroutine_handle<> h) { detail::SuspendForOperation(entry, h, op); }
    void await_resume() const noexcept {}
  };
  return Awaiter{entry, std::move(op)};
}

// A nested routine starts at once and hands control back to the awaiting routine when it ends.
inline auto Routine::promise_type::await_transform(Routine&& child) {
  struct Awaiter {
    RoutineEntry* entry;
    Routine child;
    bool await_ready() const noexcept { return !child.handle_; }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> h) {
      auto& p = child.handle_.promise();
      p.entry = entry;
      p.parent = h;
      return child.handle_;
    }
    void await_resume() {
      if (child.handle_ && child.handle_.promise().error)
        std::rethrow_exception(child.handle_.promise().error);
    }
  };
  return Awaiter{entry, std::move(child)};
}

}  // namespace engine
