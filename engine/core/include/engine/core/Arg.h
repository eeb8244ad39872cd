#pragma once
// Arg: the one optional argument of a handler called by name (SendMessage, bound events, the
// automation driver). It holds nothing, a literal (bool, integer, number, text) or a pointer to an
// object passed by reference. A handler declared with an arithmetic parameter accepts any literal
// number; a parameter `X&` or `X*` accepts an Arg made from `X*`.
#include <any>
#include <cstdint>
#include <string>
#include <type_traits>

namespace engine {

class Arg {
 public:
  Arg() = default;
  Arg(bool v) : value_(v) {}                      // NOLINT
  Arg(int v) : value_(std::int64_t{v}) {}         // NOLINT
  Arg(std::int64_t v) : value_(v) {}              // NOLINT
  Arg(float v) : value_(double{v}) {}             // NOLINT
  Arg(double v) : value_(v) {}                    // NOLINT
  Arg(std::string v) : value_(std::move(v)) {}    // NOLINT
  Arg(const char* v) : value_(std::string(v)) {}  // NOLINT
  template <class T>
  requires std::is_class_v<T> Arg(T* object)
      : value_(object) {}  // NOLINT: passed by reference, must outlive the call

  bool empty() const { return !value_.has_value(); }
  const std::any& value() const { return value_; }
  // A short description of what is held, for error messages.
  std::string Describe() const;

 private:
  std::any value_;
};

}  // namespace engine
