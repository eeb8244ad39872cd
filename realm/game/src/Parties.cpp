/*
 * Keeps parties of heroes in memory through two maps that have to agree: parties_ holds each
 * party's state by party id, and partyOf_ leads from an account to the party it belongs to or is
 * invited to. Invite creates a party on the leader's first invitation, Answer turns an invitation
 * into membership, and Drop is the shared way out for declining, leaving, removal and expiry.
 * Changing calls return a PartyChange with either a refusal or a copy of the outcome, which the
 * caller can pass on to the heroes concerned.
 */
#include "realm/game/Parties.h"

namespace realm::game {

std::string Parties::Reason(PartyRefusal refusal) {
  switch (refusal) {
    case PartyRefusal::None:
      return "";
    case PartyRefusal::Self:
      return "A hero cannot invite themselves.";
    case PartyRefusal::AlreadyInParty:
      return "Already in the party";
    case PartyRefusal::NotLeader:
      return "Only the party's leader can do this.";
    case PartyRefusal::Full:
      return "The party is full (" + std::to_string(kMaxMembers) + " heroes).";
    case PartyRefusal::NoInvitation:
      return "There is no open invitation to a party (it may have expired).";
    case PartyRefusal::NotInParty:
      return "This hero is not in a party.";
    case PartyRefusal::NotMember:
      return "That hero is not a member of your party.";
  }
  return "";
}

// Also finds the party of an account that is merely invited; use MemberParty where joining
// matters.
const PartyState* Parties::Of(std::string_view accountId) const {
  auto it = partyOf_.find(accountId);
  return it == partyOf_.end() ? nullptr : Find(it->second);
}

const PartyState* Parties::Find(std::string_view partyId) const {
  auto it = parties_.find(partyId);
  return it == parties_.end() ? nullptr : &it->second;
}

std::string Parties::MemberParty(std::string_view accountId) const {
  const PartyState* p = Of(accountId);
  if (p == nullptr) return "";
  auto m = p->members.find(std::string(accountId));
  return m != p->members.end() && m->second.accepted ? p->partyId : "";
}

// An open invitation already fills partyOf_, so an account can hold one at a time, and someone
// still invited elsewhere gets NotLeader when they try to invite.
PartyChange Parties::Invite(std::string_view leaderId, std::string_view invitedId,
                            std::int64_t now) {
  PartyChange change;
  if (leaderId == invitedId) return {PartyRefusal::Self};
  if (partyOf_.contains(invitedId)) return {PartyRefusal::AlreadyInParty};
  const PartyState* own = Of(leaderId);
  if (own != nullptr && own->leaderId != leaderId) return {PartyRefusal::NotLeader};
  if (own == nullptr) {
    const std::string id = "party-" + std::to_string(nextId_++);
    PartyState fresh{id, std::string(leaderId), {}};
    // The leader joins at once. Without this entry Drop would find no leader and dissolve the
    // party.
    fresh.members[std::string(leaderId)] = {true, now};
    parties_.emplace(id, fresh);
    partyOf_[std::string(leaderId)] = id;
    own = Find(id);
  }
  PartyState& party = parties_.find(own->partyId)->second;
  // Open invitations are in members too, so they take up places until answered or expired.
  if (party.members.size() >= kMaxMembers) return {PartyRefusal::Full};
  party.members[std::string(invitedId)] = {false, now};
  partyOf_[std::string(invitedId)] = party.partyId;
  change.party = party;
  change.invited = invitedId;
  return change;
}

PartyChange Parties::Answer(std::string_view accountId, bool accept, std::int64_t now) {
  auto it = partyOf_.find(accountId);
  if (it == partyOf_.end()) return {PartyRefusal::NoInvitation};
  PartyState& party = parties_.find(it->second)->second;
  // The entry exists because partyOf_ and members are written together; otherwise this lookup
  // would create an empty one.
  PartyMember& me = party.members[std::string(accountId)];
  if (me.accepted) return {PartyRefusal::NoInvitation};
  // An age of exactly kInviteSeconds is already too late, the same limit Expire uses.
  if (now - me.invitedAt >= kInviteSeconds) {
    // Drop erases this member and perhaps the party, so neither me nor party may be used after it.
    PartyChange expired = Drop(party, accountId);
    expired.refusal = PartyRefusal::NoInvitation;
    return expired;
  }
  if (!accept) return Drop(party, accountId);
  me.accepted = true;
  PartyChange change;
  change.party = party;
  return change;
}

PartyChange Parties::Leave(std::string_view accountId) {
  auto it = partyOf_.find(accountId);
  if (it == partyOf_.end()) return {PartyRefusal::NotInParty};
  return Drop(parties_.find(it->second)->second, accountId);
}

PartyChange Parties::Remove(std::string_view leaderId, std::string_view removedId) {
  auto it = partyOf_.find(leaderId);
  if (it == partyOf_.end()) return {PartyRefusal::NotInParty};
  PartyState& party = parties_.find(it->second)->second;
  if (party.leaderId != leaderId) return {PartyRefusal::NotLeader};
  // Leaders go through Leave instead. An invited account passes this check, so Remove also
  // withdraws invitations.
  if (removedId == leaderId || !party.members.contains(std::string(removedId)))
    return {PartyRefusal::NotMember};
  return Drop(party, removedId);
}

std::vector<PartyChange> Parties::Expire(std::int64_t now) {
  std::vector<PartyChange> changes;
  // Collected as copies first, because Drop erases from the maps being walked and would invalidate
  // the loop's iterators.
  std::vector<std::pair<std::string, std::string>> late;  // party, account
  for (const auto& [id, party] : parties_)
    for (const auto& [account, m] : party.members)
      if (!m.accepted && now - m.invitedAt >= kInviteSeconds) late.emplace_back(id, account);
  for (const auto& [id, account] : late) {
    auto it = parties_.find(id);
    if (it != parties_.end()) changes.push_back(Drop(it->second, account));
  }
  return changes;
}

// Leadership passes to the first joined member in map order. If a leader leaves and only an
// invited hero remains, nobody can lead: the party dissolves and dropped lists both accounts.
PartyChange Parties::Drop(PartyState& party, std::string_view accountId) {
  PartyChange change;
  party.members.erase(std::string(accountId));
  partyOf_.erase(std::string(accountId));
  change.dropped.emplace_back(accountId);
  if (!party.members.contains(party.leaderId)) {
    for (const auto& [account, m] : party.members)
      if (m.accepted) {
        party.leaderId = account;
        break;
      }
  }
  // A party lives while it has a joined member (its leader) and someone else, joined or invited.
  if (party.members.contains(party.leaderId) && party.members.size() >= 2) {
    change.party = party;
    return change;
  }
  // Those left over must leave partyOf_ too, or they would point at an erased party and could not
  // be invited again.
  for (const auto& [account, m] : party.members) {
    partyOf_.erase(account);
    change.dropped.push_back(account);
  }
  const std::string id = party.partyId;  // the party is erased below
  change.dissolvedId = id;
  parties_.erase(id);
  return change;
}

}  // namespace realm::game
