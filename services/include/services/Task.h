#pragma once
// The outcome of a service call, handed to its continuation on the main thread; and the awaitable
// form of a service call, for the routines of the component that started it:
//
//   engine::Routine FireAuth::SignIn(std::string email, std::string password) {
//     auto signIn = services::CloudAuth::SignInWithEmailAndPassword(email, password);
//     co_await signIn;                       // ends here, unresumed, if the screen is left
//     if (signIn->result.IsFaulted()) ...   // the outcome, once done
//   }
//
// The routine belongs to its component, so nothing runs after the wait once the component is
// gone; the service's answer then lands in the operation alone.
#include <memory>
#include <string>
#include <utility>

#include "engine/core/Routine.h"

namespace services {

enum class TaskStatus { Completed, Canceled, Faulted };

template <class T>
struct Task {
  TaskStatus status = TaskStatus::Faulted;
  T result{};
  // What went wrong, for people (the service's message); empty when completed.
  std::string error;
  // Faulted because the service did not answer at all (as opposed to refusing).
  bool unreachable = false;

  bool IsCompleted() const { return status == TaskStatus::Completed; }
  bool IsCanceled() const { return status == TaskStatus::Canceled; }
  bool IsFaulted() const { return status == TaskStatus::Faulted; }

  static Task Done(T value) { return Task{TaskStatus::Completed, std::move(value), {}}; }
  static Task Failed(std::string why) { return Task{TaskStatus::Faulted, T{}, std::move(why)}; }
  static Task Unreachable(std::string why) {
    return Task{TaskStatus::Faulted, T{}, std::move(why), true};
  }
};

// A service call in flight; `result` holds its outcome once isDone().
template <class R>
class Pending : public engine::AsyncOperation {
 public:
  R result{};
};
template <class R>
using Awaitable = std::shared_ptr<Pending<R>>;

// Starts `call`, giving it a continuation that stores the result and completes the operation.
template <class R, class Call>
Awaitable<R> Awaiting(Call&& call) {
  auto op = std::make_shared<Pending<R>>();
  std::forward<Call>(call)([op](const R& result) {
    op->result = result;
    op->Complete();
  });
  return op;
}

}  // namespace services
