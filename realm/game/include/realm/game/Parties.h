#pragma once
// Parties in memory: a leader, members who accepted and invited players who have not answered
// yet. An invitation expires `kInviteSeconds` after it was sent (on the realm's clock); a party
// left without a joined leader and one more member is dissolved. A restarted realm has no
// parties. Every change is returned as a PartyChange so the caller can push it. Thread: the
// realm's event thread only.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace realm::game {

enum class PartyRefusal {
  None,
  Self,            // inviting oneself
  AlreadyInParty,  // the invited player is in a party (or invited to one)
  NotLeader,       // only the leader invites and removes
  Full,
  NoInvitation,  // nothing to accept, or it expired
  NotInParty,
  NotMember  // the removed player is not in the leader's party
};

struct PartyMember {
  bool accepted = false;
  std::int64_t invitedAt = 0;
};

struct PartyState {
  std::string partyId, leaderId;
  std::map<std::string, PartyMember> members;  // the leader included
};

// What a call changed: the party as it is now (absent when dissolved), the accounts that lost it
// (their invitation withdrawn, removed, left, or the party dissolved) and a new invitee.
struct PartyChange {
  PartyRefusal refusal = PartyRefusal::None;
  std::optional<PartyState> party;
  std::vector<std::string> dropped;
  std::string invited;
  std::string dissolvedId;
};

class Parties {
 public:
  static constexpr std::int64_t kInviteSeconds = 60;
  static constexpr std::size_t kMaxMembers = 5;

  static std::string Reason(PartyRefusal refusal);

  const PartyState* Of(std::string_view accountId) const;  // member or invited
  const PartyState* Find(std::string_view partyId) const;
  // The party id of an accepted member, or "".
  std::string MemberParty(std::string_view accountId) const;

  PartyChange Invite(std::string_view leaderId, std::string_view invitedId, std::int64_t now);
  PartyChange Answer(std::string_view accountId, bool accept, std::int64_t now);
  PartyChange Leave(std::string_view accountId);
  PartyChange Remove(std::string_view leaderId, std::string_view removedId);
  // Withdraws the invitations older than the limit; one change per party touched.
  std::vector<PartyChange> Expire(std::int64_t now);

 private:
  PartyChange Drop(PartyState& party, std::string_view accountId);

  std::map<std::string, PartyState, std::less<>> parties_;
  std::map<std::string, std::string, std::less<>> partyOf_;  // account -> party id
  std::int64_t nextId_ = 1;
};

}  // namespace realm::game
