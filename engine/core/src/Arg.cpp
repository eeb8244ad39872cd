/*
 * Turns a held value into a short phrase by probing for bool, 64-bit integer, double and string in
 * turn; a value of another type reads as "an object".
 */
#include "engine/core/Arg.h"

#include <fmt/format.h>

namespace engine {

std::string Arg::Describe() const {
  if (empty()) return "no argument";
  if (auto* b = std::any_cast<bool>(&value_)) return *b ? "true" : "false";
  if (auto* i = std::any_cast<std::int64_t>(&value_)) return fmt::format("the number {}", *i);
  if (auto* d = std::any_cast<double>(&value_)) return fmt::format("the number {}", *d);
  if (auto* s = std::any_cast<std::string>(&value_)) return fmt::format("the text \"{}\"", *s);
  return "an object";
}

}  // namespace engine
