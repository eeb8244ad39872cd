#pragma once
// The outcome of a service call, handed to its continuation on the main thread.
#include <string>
#include <utility>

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

}  // namespace services
