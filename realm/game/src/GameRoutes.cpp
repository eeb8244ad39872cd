/*
 * Supplies what operation handlers work with: the hero put together from its stores, typed access
 * to query values, and the table that maps operation names to handlers. Handle fills that table
 * while the game module is constructed, and Find looks it up for each request.
 */
#include "realm/game/GameRoutes.h"

#include <charconv>
#include <stdexcept>

#include "realm/game/Battles.h"
#include "realm/game/HeroSkills.h"
#include "realm/game/Views.h"

namespace realm::game {

namespace {

// Without a readable number, or with one too large for the type, from_chars leaves n at 0.
template <class I>
I Number(std::string_view v) {
  I n{};
  std::from_chars(v.data(), v.data() + v.size(), n);  // checked against the row before
  return n;
}

}  // namespace

// The hero without battle changes. Battles are given this lookup and not Hero, so their own reads
// do not go back through Overlay.
std::optional<velmora::VelmoraCharacter> Game::StoredHero(std::string_view accountId) const {
  const auto hero = heroes.Hero(accountId);
  if (!hero) return std::nullopt;
  auto c = MakeCharacter(content, *hero, heroes.Items(accountId), heroes.Consumables(accountId));
  c.CharactersSkill = HeroSkills(content, realm.db, accountId, hero->skillsBranch);
  // Worked out on each call against the current time, so premium follows the clock without a
  // stored update.
  c.premium = std::make_shared<velmora::Premium>(
      PremiumOfAccount(realm.db, content, accountId, realm.clock.NowSeconds()));
  return c;
}

std::optional<velmora::VelmoraCharacter> Game::Hero(std::string_view accountId) const {
  auto c = StoredHero(accountId);
  if (c) battles.Overlay(*c);
  return c;
}

std::string OperationCall::Text(std::string_view key) const {
  const std::string* v = request.Query(key);
  return v ? *v : std::string();
}

std::int32_t OperationCall::Int32(std::string_view key) const {
  return Number<std::int32_t>(Text(key));
}

std::int64_t OperationCall::Int64(std::string_view key) const {
  return Number<std::int64_t>(Text(key));
}

bool OperationCall::Bool(std::string_view key) const {
  const std::string v = Text(key);
  // Setting bit 0x20 turns 'T' into 't'. With the value already checked, length and first letter
  // are enough to tell true from false.
  return v.size() == 4 && (v[0] | 0x20) == 't';  // "True", "true" (checked before)
}

void OperationRoutes::Handle(std::string_view name, OperationHandler handler) {
  // A misspelt name stops the server at startup, where it would otherwise leave a handler that no
  // request reaches.
  if (!velmora::protocol::FindOperation(name))
    throw std::logic_error("No server operation is named " + std::string(name) +
                           "; add its row to the operation table first.");
  // emplace keeps the first handler and reports the duplicate, so a second registration cannot
  // silently replace it.
  if (!handlers_.emplace(std::string(name), std::move(handler)).second)
    throw std::logic_error("The operation " + std::string(name) + " has two handlers.");
}

// A null result means the operation has no handler; the pointer refers to the stored entry, so the
// caller does not own it.
const OperationHandler* OperationRoutes::Find(std::string_view name) const {
  const auto it = handlers_.find(name);
  return it == handlers_.end() ? nullptr : &it->second;
}

}  // namespace realm::game
