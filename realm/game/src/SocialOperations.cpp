// Chat, friends and party: the operations, the pushes to the players' sockets (CHAT_MSG,
// PARTY_INVITE, PARTY_UPDATE), the online state taken from the live socket sessions and the
// admin's chat ban. The rules live in ChatChannels, Friendships and Parties.
#include <rapidjson/document.h>

#include <algorithm>
#include <memory>
#include <set>

#include "base/Log.h"
#include "protocol/Json.h"
#include "protocol/JsonReader.h"
#include "realm/game/ChatChannels.h"
#include "realm/game/ChatHistory.h"
#include "realm/game/Friendships.h"
#include "realm/game/GameRoutes.h"
#include "realm/game/Parties.h"
#include "realm/server/Statement.h"

namespace realm::game {

namespace {

using velmora::ChatType;
using velmora::Ptr;

// Holds the chat, friend and party state of one running realm and turns each request into three
// steps: bring the state up to date, ask the rule object for a verdict, then push the effect to
// the sockets and answer. The rule objects return outcomes and send nothing themselves, so an
// operation that changes a party has to hand its PartyChange to Publish or the players' clients
// stay behind.
class Social {
 public:
  // The initialisers follow the order in which the members are declared. kept_ asks chat_ for its
  // limits, so chat_ must stay declared above kept_; otherwise an unconstructed object would be
  // read.
  explicit Social(Game& game)
      : game_(game),
        kept_(game.realm.db, chat_.Limits().historyPerChannel),
        friends_(game.realm.db) {
    // Kept messages go through the same Remember as new ones, which fills the channel histories
    // without pushing anything to a player.
    for (const KeptChatMessage& k : kept_.Load()) chat_.Remember(k.message);
  }

  static void Register(const std::shared_ptr<Social>& self, OperationRoutes& routes);

  // The socket sessions tell who is online.
  void SignedIn(const std::string& accountId) {
    // A player with a new socket gets the current party at once, since updates sent while they
    // were away did not reach them. PushParty goes to all accepted members, so the companions
    // receive it again too.
    online_.insert(accountId);
    // Since C++17 the right side is evaluated before the index inserts its entry. If the insertion
    // came first, Language would find the fresh empty entry and return it in place of the stored
    // language.
    if (!languages_.contains(accountId)) languages_[accountId] = Language(accountId);
    if (const PartyState* p = parties_.Of(accountId); p != nullptr) PushParty(*p);
  }
  // Only the online mark goes. Party membership and the remembered language stay, so a short
  // disconnect costs the player nothing here.
  void SignedOut(const std::string& accountId) { online_.erase(accountId); }

 private:
  Response SendChat(const OperationCall& call);
  Response History(const OperationCall& call);
  Response FindPlayer(const OperationCall& call);
  Response Friends(const OperationCall& call);
  Response AddFriend(const OperationCall& call);
  Response ApproveFriend(const OperationCall& call);
  Response DeleteFriend(const OperationCall& call);
  Response Invite(const OperationCall& call);
  Response AcceptInvite(const OperationCall& call);
  Response Leave(const OperationCall& call);
  Response RemoveMember(const OperationCall& call);
  Response ChatBan(const Request& request);

  // The public view of a hero for friend lists and searches, or nothing.
  Ptr<velmora::VelmoraCharacter> PublicHero(const std::string& accountId) const;
  std::string Language(const std::string& accountId) const;
  velmora::Party PartyRecord(const PartyState& party) const;
  void Publish(const PartyChange& change, const std::string& inviterName = "");
  void PushParty(const PartyState& party);
  void PushInviteWithdrawn(const std::string& accountId, const std::string& partyId);
  void Send(const std::string& accountId, const velmora::VelmoraMessage& message);
  void ExpireInvitations();
  std::vector<ChatListener> Listeners(ChatType type) const;
  void Moved(const std::string& accountId, Cell cell);

  // A reference, so the Game must outlive this object and the routes and callbacks that hold it.
  Game& game_;
  ChatChannels chat_;
  ChatHistory kept_;  // the channels that outlive a restart: all but the parties'
  Friendships friends_;
  // Built without the database, so parties and invitations start empty with each realm start.
  Parties parties_;
  // Decides who can be invited and who is considered as a listener for a chat message.
  std::set<std::string, std::less<>> online_;
  std::map<std::string, std::string, std::less<>> languages_;  // last language a player used
  std::map<std::string, Cell, std::less<>> lastCell_;          // last cell relayed per hero
};

Response Refused(int status, const std::string& code, const std::string& reason) {
  return Response::Error(status, code, reason);
}

// Cuts spaces and line ends from the back but only spaces from the front; tabs stay. For example "
// en \r\n" becomes "en", and a blank text becomes empty.
std::string Trimmed(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\n' || s.back() == '\r')) s.pop_back();
  std::size_t start = 0;
  while (start < s.size() && s[start] == ' ') ++start;
  return s.substr(start);
}

// The account id a friend or party operation names in its body or query.
std::optional<std::string> OtherAccount(const std::string& text) {
  // Accepts the id bare or as a JSON string: both abc and "abc" give abc. Just the outer quotes
  // are cut, and escapes inside are not decoded. The size test of 2 keeps a lone quote from being
  // taken as both the opening and the closing one. An empty id, or one above 128 bytes, gives
  // nothing.
  std::string id = Trimmed(text);
  if (id.size() >= 2 && id.front() == '"' && id.back() == '"') id = id.substr(1, id.size() - 2);
  if (id.empty() || id.size() > 128) return std::nullopt;
  return id;
}

// The answer is a bare JSON true or false, not an object.
Response Bool(bool value) {
  return Response::Json(200, value ? "true" : "false");
}

// Copies chosen fields rather than handing out the whole hero, so a new field of the hero stays
// private until it is added here. The result is null when the account has no hero, and callers
// must test for that.
Ptr<velmora::VelmoraCharacter> Social::PublicHero(const std::string& accountId) const {
  const auto hero = game_.heroes.Hero(accountId);
  if (!hero) return nullptr;
  auto c = std::make_shared<velmora::VelmoraCharacter>();
  c->accountId = hero->accountId;
  c->name = hero->name;
  c->lvl = hero->lvl;
  c->avatarId = hero->avatarId;
  c->arenaRating = hero->arenaRating;
  c->skillsBranch = hero->skillsBranch;
  c->online = online_.contains(accountId);
  // partyId stays unset outside a party, so an encoder that ignores nulls leaves it out instead of
  // sending an empty id.
  if (const std::string party = parties_.MemberParty(accountId); !party.empty()) c->partyId = party;
  return c;
}

// The language last used in this run wins over the stored one. An account with neither gives an
// empty text. The lookup does not add to the map, so repeated misses query the database each time.
std::string Social::Language(const std::string& accountId) const {
  if (auto it = languages_.find(accountId); it != languages_.end()) return it->second;
  Statement q(game_.realm.db, "SELECT language FROM game_heroes WHERE account_id = ?");
  return q.Bind(1, accountId).Step() ? q.Text(0) : "";
}

// The signed-in players, with the language and party only where the channel needs them.
std::vector<ChatListener> Social::Listeners(ChatType type) const {
  std::vector<ChatListener> out;
  out.reserve(online_.size());
  // Only the LOCAL channel pays for a language lookup, which may reach the database for each
  // online player. For the other types the text stays empty, so ChatChannels::Recipients must not
  // rely on it there.
  for (const std::string& a : online_)
    out.push_back({a, type == ChatType::LOCAL ? Language(a) : std::string(),
                   type == ChatType::PARTY ? parties_.MemberParty(a) : std::string()});
  return out;
}

void Social::Send(const std::string& accountId, const velmora::VelmoraMessage& message) {
  game_.realtime.SendToAccount(accountId, velmora::Encode(message, {.ignoreNulls = true}));
}

// The client decides just the type, the recipient, the text and the language. Sender id, name,
// level, avatar, party and time are filled in by the realm, so a body cannot speak for another
// hero. The path is decode, find a reason to refuse, admit, store, then push to the online
// listeners.
Response Social::SendChat(const OperationCall& call) {
  velmora::Ptr<velmora::ChatMessage> sent;
  try {
    sent = velmora::Decode<velmora::ChatMessage>(call.request.body);
  } catch (const std::exception& e) {
    return Refused(400, "bad_body", std::string("The body is not a ChatMessage: ") + e.what());
  }
  if (!sent) return Refused(400, "bad_body", "The body must be the JSON of a ChatMessage.");
  const auto hero = game_.heroes.Hero(call.accountId);
  if (!hero) return Refused(404, "no_hero", "This account has no hero yet.");
  // Runs before MemberParty is asked below, so the party channel is judged on the state after old
  // invitations have gone.
  ExpireInvitations();
  velmora::ChatMessage m;
  m.chatType = sent->chatType;
  ChatRefusal refusal = ChatRefusal::None;
  // The ban is set first and the cases below replace only None, so a banned hero is told of the
  // ban even when the recipient or party is missing too.
  if (hero->chatBan) refusal = ChatRefusal::Banned;
  switch (m.chatType) {
    case ChatType::GENERAL:
    case ChatType::LOCAL:
      m.characterTo = "ALL";
      break;
    case ChatType::PRIVATE: {
      const std::string to = sent->characterTo.value_or("");
      // Writing to oneself is treated like writing to an unknown account: no hero is looked up and
      // the refusal is NoRecipient.
      const auto other = to == call.accountId ? std::nullopt : game_.heroes.Hero(to);
      if (!other && refusal == ChatRefusal::None) refusal = ChatRefusal::NoRecipient;
      m.characterTo = to;
      if (other) m.characterToName = other->name;
      break;
    }
    case ChatType::PARTY:
      m.characterTo = "PARTY";
      // An empty id means no membership. A hero who has merely been invited cannot talk in the
      // party channel.
      m.partyId = parties_.MemberParty(call.accountId);
      if (m.partyId->empty() && refusal == ChatRefusal::None) refusal = ChatRefusal::NoParty;
      break;
    // Chat types without a case above end here, so a new type needs its own case before it can be
    // sent.
    default:
      if (refusal == ChatRefusal::None) refusal = ChatRefusal::NoGuilds;
  }
  const std::string text = sent->message.value_or("");
  // Admit is asked last, so a message already refused for another reason is not shown to the rate
  // check. It gets the text as sent, untrimmed.
  if (refusal == ChatRefusal::None)
    refusal = chat_.Admit(call.accountId, text, game_.realm.clock.NowSeconds());
  if (refusal != ChatRefusal::None) {
    // Examples: a banned hero gets 403, one who writes too fast gets 429, a party message without
    // a party gets 409, and an unknown recipient falls through to 400.
    const int status = refusal == ChatRefusal::Banned        ? 403
                       : refusal == ChatRefusal::RateLimited ? 429
                       : refusal == ChatRefusal::NoParty     ? 409
                                                             : 400;
    base::log::Info("Chat message of {} refused: {}", call.accountId,
                    ChatChannels::Reason(refusal, chat_.Limits()));
    return Refused(status, "chat_refused", ChatChannels::Reason(refusal, chat_.Limits()));
  }
  // Learned after admission, so a refused message leaves the remembered language alone. An empty
  // or overlong name is ignored here rather than refused, and the message goes out under the
  // earlier language.
  const std::string language = Trimmed(sent->language.value_or(""));
  if (!language.empty() && language.size() <= 64) languages_[call.accountId] = language;
  m.message = text;
  // Must follow the assignment above so that the message carries the language that came with it.
  m.language = Language(call.accountId);
  m.characterName = hero->name.value_or("");
  m.characterFrom = call.accountId;
  m.avatarId = std::to_string(hero->avatarId);
  m.level = std::to_string(hero->lvl);
  m.createDate = std::chrono::time_point_cast<std::chrono::milliseconds>(game_.realm.clock.now());
  // Parties end with the realm, so their channels stay in memory only.
  if (m.chatType != ChatType::PARTY) kept_.Keep(ChatChannels::ChannelKey(m), m);
  // Party messages are remembered here too, which is how History can return them until ForgetParty
  // is called for the party.
  chat_.Remember(m);
  velmora::VelmoraMessage push;
  push.command = velmora::Command::UPDATE;
  push.code = velmora::Code::CHAT_MSG;
  push.chatMessage = std::make_shared<velmora::ChatMessage>(m);
  // The message is encoded once and the same text goes to all recipients, which are chosen from
  // the players online now. Others can find it later through History.
  game_.realtime.SendToAccounts(ChatChannels::Recipients(m, Listeners(m.chatType)),
                                velmora::Encode(push, {.ignoreNulls = true}));
  return Bool(true);
}

// Returns the messages this player may read, chosen by account, language and current party. Asking
// with a language also switches the player to it, so later LOCAL messages follow that choice.
Response Social::History(const OperationCall& call) {
  const std::string language = Trimmed(call.Text("language"));
  if (language.size() > 64)
    return Refused(400, "bad_parameter", "The language name is longer than 64 characters.");
  if (!language.empty()) languages_[call.accountId] = language;
  // std::in_place starts with an empty list instead of no list, so push_back has something to work
  // on even when the history is empty.
  velmora::List<Ptr<velmora::ChatMessage>> list(std::in_place);
  for (auto& m : chat_.History(call.accountId, Language(call.accountId),
                               parties_.MemberParty(call.accountId)))
    list->push_back(std::make_shared<velmora::ChatMessage>(std::move(m)));
  return Response::Json(200, velmora::EncodeAs(list, {.ignoreNulls = true}));
}

Response Social::FindPlayer(const OperationCall& call) {
  const std::string name = Trimmed(call.Text("name"));
  if (name.empty() || name.size() > 64)
    return Refused(400, "bad_parameter", "Give a hero's name of 1 to 64 characters.");
  // The comparison ignores case, though SQLite's own LOWER folds only ASCII letters. If several
  // heroes match, the one with the lowest id is taken.
  Statement q(game_.realm.db,
              "SELECT account_id FROM game_heroes WHERE LOWER(name) = LOWER(?) ORDER BY id");
  // Finding nobody is not an error: the answer is 200 with an empty body.
  if (!q.Bind(1, name).Step()) return Response::Json(200, "");
  const auto c = PublicHero(q.Text(0));
  return Response::Json(200, c ? velmora::Encode(*c, {.ignoreNulls = true}) : "");
}

// Answers with two lists: the relations, pending ones included, and the heroes behind them.
Response Social::Friends(const OperationCall& call) {
  ExpireInvitations();
  velmora::GetFriendResponse answer;
  answer.code = velmora::Code::SUCCESS;
  answer.friends.emplace();
  answer.characters.emplace();
  for (const FriendRow& row : friends_.Of(call.accountId)) {
    auto f = std::make_shared<velmora::Friend>();
    f->accepted = row.accepted;
    f->waitForMyApproval = row.waitForMyApproval;
    f->accountId = call.accountId;
    f->friendAccountId = row.friendAccountId;
    answer.friends->push_back(f);
    // A relation whose account has no hero is still listed but adds no character, so the two lists
    // can differ in length and must be matched by account id, not by position.
    if (auto c = PublicHero(row.friendAccountId)) {
      if (!row.accepted) c->online = false;  // only friends see each other's online state
      answer.characters->push_back(c);
    }
  }
  return Response::Json(200, velmora::Encode(answer, {.ignoreNulls = true}));
}

Response Social::AddFriend(const OperationCall& call) {
  const auto other = OtherAccount(call.request.body);
  if (!other) return Refused(400, "bad_body", "The body must be the other hero's account id.");
  if (*other == call.accountId)
    return Refused(400, "self_friend", "A hero cannot befriend themselves.");
  // Both sides need a hero. The text names the other account even when it is the caller who has
  // none.
  if (!game_.heroes.Hero(*other) || !game_.heroes.Hero(call.accountId))
    return Refused(404, "no_hero", "There is no hero with the account id " + *other + ".");
  // A request can end as Accepted at once as well as Requested; both answer true. Other outcomes
  // answer 200 with false, not an error status.
  const FriendOutcome o = friends_.Request(call.accountId, *other, game_.realm.clock.NowSeconds());
  base::log::Info("Friend request {} -> {}: {}", call.accountId, *other,
                  o == FriendOutcome::Accepted ? "now friends" : "stored");
  return Bool(o == FriendOutcome::Requested || o == FriendOutcome::Accepted);
}

Response Social::ApproveFriend(const OperationCall& call) {
  const auto other = OtherAccount(call.request.body);
  if (!other) return Refused(400, "bad_body", "The body must be the other hero's account id.");
  // Handles both yes and no: the accept parameter carries the choice, and true in the answer means
  // the choice was taken, not that the two are now friends.
  const FriendOutcome o = friends_.Answer(call.accountId, *other, call.Bool("accept"));
  if (o == FriendOutcome::NoRequest)
    return Refused(409, "no_request", "That hero has not asked to be your friend.");
  return Bool(true);
}

Response Social::DeleteFriend(const OperationCall& call) {
  const auto other = OtherAccount(call.request.body);
  if (!other) return Refused(400, "bad_body", "The body must be the other hero's account id.");
  // Serves for ending a friendship and for dropping a pending request alike.
  if (friends_.Delete(call.accountId, *other) == FriendOutcome::NotFriends)
    return Refused(404, "not_friends", "That hero is neither a friend nor a request of yours.");
  return Bool(true);
}

// Includes invited players with accepted false, so clients can show who has yet to answer. A
// member without a hero keeps the entry with default fields, and one without a known position has
// no position set.
velmora::Party Social::PartyRecord(const PartyState& party) const {
  velmora::Party p;
  p.partyId = party.partyId;
  p.leaderId = party.leaderId;
  p.partyMembers.emplace();
  for (const auto& [account, member] : party.members) {
    auto part = std::make_shared<velmora::PartyParticipant>();
    if (const auto hero = game_.heroes.Hero(account)) {
      part->name = hero->name;
      part->lvl = hero->lvl;
      part->branch = hero->skillsBranch;
      part->avatarId = hero->avatarId;
    }
    if (const auto cell = game_.world.Position(account))
      part->position = std::make_shared<velmora::WorldPosition>(cell->x, cell->y);
    part->accepted = member.accepted;
    p.partyMembers->AppendNew(account, part);
  }
  return p;
}

// Sends the full party rather than the difference, so a client that missed an earlier push is
// right again after the next one. Invited players appear in the record but do not receive it.
void Social::PushParty(const PartyState& party) {
  velmora::VelmoraMessage m;
  m.command = velmora::Command::UPDATE;
  m.code = velmora::Code::PARTY_UPDATE;
  m.party = std::make_shared<velmora::Party>(PartyRecord(party));
  for (const auto& [account, member] : party.members)
    if (member.accepted) Send(account, m);
}

// Uses the same command as an invitation; the deleted flag tells the client to take the offer with
// this party id away.
void Social::PushInviteWithdrawn(const std::string& accountId, const std::string& partyId) {
  velmora::VelmoraMessage m;
  m.command = velmora::Command::PARTY_INVITE;
  m.code = velmora::Code::SUCCESS;
  m.invite = std::make_shared<velmora::PartyInvite>();
  m.invite->partyId = partyId;
  m.invite->deleted = true;
  Send(accountId, m);
}

// Turns one PartyChange into its pushes. The party id is read from the living party or, when it
// has dissolved, from dissolvedId, so withdrawn invitations can still name it. The empty
// inviterName default suits changes that invite nobody.
void Social::Publish(const PartyChange& change, const std::string& inviterName) {
  const std::string partyId = change.party ? change.party->partyId : change.dissolvedId;
  for (const std::string& gone : change.dropped) PushInviteWithdrawn(gone, partyId);
  // The chat history goes with the party; messages of a dissolved party would otherwise stay in
  // memory.
  if (!change.dissolvedId.empty()) chat_.ForgetParty(change.dissolvedId);
  // Runs after the change has been applied, so the members see the new line-up; a player who has
  // left is no longer among them and gets no update.
  if (change.party) PushParty(*change.party);
  if (!change.invited.empty()) {
    velmora::VelmoraMessage m;
    m.command = velmora::Command::PARTY_INVITE;
    m.code = velmora::Code::SUCCESS;
    m.invite = std::make_shared<velmora::PartyInvite>();
    m.invite->partyId = partyId;
    m.invite->inviterName = inviterName;
    Send(change.invited, m);
  }
}

// Expiry happens when an operation calls this, not on a timer here. Operations that read or change
// parties therefore call it first, AcceptInvite excepted.
void Social::ExpireInvitations() {
  for (const PartyChange& c : parties_.Expire(game_.realm.clock.NowSeconds())) Publish(c);
}

// Stores the cell a party call carries (the same checks as a position report).
std::optional<std::string> ReportedCell(Game& game, const OperationCall& call) {
  // The result is the reason for a refusal, or nothing when the cell was acceptable. Nothing does
  // not mean that the position was stored.
  rapidjson::Document doc;
  std::string why;
  if (!velmora::ReadJson(call.request.body, doc, why)) return "The body is not JSON: " + why;
  // The object test must come first because rapidjson's HasMember needs an object. IsInt also
  // rejects 3.0, "3" and numbers beyond 32 bits.
  if (!doc.IsObject() || !doc.HasMember("x") || !doc["x"].IsInt() || !doc.HasMember("y") ||
      !doc["y"].IsInt())
    return "The body must be the JSON of a WorldPosition with integer x and y.";
  const Cell cell{doc["x"].GetInt(), doc["y"].GetInt()};
  if (!game.content.map.Contains(cell.x, cell.y))
    return "The cell " + std::to_string(cell.x) + "," + std::to_string(cell.y) + " is off the map.";
  // A cell on the map that the hero has not explored is passed over silently: the party call goes
  // on and the old position stays.
  const auto explored = game.heroes.Explored(call.accountId);
  if (std::find(explored.begin(), explored.end(), cell) != explored.end())
    game.world.SetPosition(call.accountId, cell, game.realm.clock.NowSeconds());
  return std::nullopt;
}

// Checks run from the request to the rules: both heroes exist, the cell is valid, the other is
// online, and then Parties decides. The cell is stored on the way, so a later refusal does not
// undo the new position.
Response Social::Invite(const OperationCall& call) {
  ExpireInvitations();
  const auto other = OtherAccount(call.Text("inviteAccountId"));
  if (!other) return Refused(400, "bad_parameter", "inviteAccountId must name a hero.");
  const auto hero = game_.heroes.Hero(call.accountId);
  if (!hero || !game_.heroes.Hero(*other))
    return Refused(404, "no_hero", "There is no hero with the account id " + *other + ".");
  if (auto bad = ReportedCell(game_, call)) return Refused(400, "bad_body", *bad);
  if (!online_.contains(*other))
    return Refused(409, "offline", "That hero is not online; invite them when they are.");
  const PartyChange change =
      parties_.Invite(call.accountId, *other, game_.realm.clock.NowSeconds());
  if (change.refusal == PartyRefusal::AlreadyInParty) {
    // The client shows "Already in the party" for a party without an id.
    return Response::Json(200, "{}");
  }
  if (change.refusal != PartyRefusal::None)
    return Refused(409, "party_refused", Parties::Reason(change.refusal));
  // Publish shows the members the new invited entry and sends the invitation to the other player;
  // the caller also gets the party as the answer.
  Publish(change, hero->name.value_or(""));
  return Response::Json(200, velmora::Encode(PartyRecord(*change.party), {.ignoreNulls = true}));
}

Response Social::AcceptInvite(const OperationCall& call) {
  // The cell is read before the answer is applied, so a party push that follows carries the hero's
  // newest position. A bad cell leaves the invitation open.
  if (auto bad = ReportedCell(game_, call)) return Refused(400, "bad_body", *bad);
  const PartyChange change =
      parties_.Answer(call.accountId, call.Bool("accept"), game_.realm.clock.NowSeconds());
  // Published before the refusal is looked at, so any effect the change carries reaches the
  // players even when the caller gets 409.
  Publish(change);
  if (change.refusal != PartyRefusal::None)
    return Refused(409, "no_invitation", Parties::Reason(change.refusal));
  // Comes after Answer, which receives the time itself, so this player's invitation is judged
  // there and not swept away beforehand.
  ExpireInvitations();
  return Bool(true);
}

Response Social::Leave(const OperationCall& call) {
  ExpireInvitations();
  // Publish works from the returned change, so the remaining members learn of the departure, or
  // the chat is cleared when the party dissolves.
  const PartyChange change = parties_.Leave(call.accountId);
  if (change.refusal != PartyRefusal::None)
    return Refused(409, "party_refused", Parties::Reason(change.refusal));
  Publish(change);
  return Bool(true);
}

Response Social::RemoveMember(const OperationCall& call) {
  ExpireInvitations();
  const auto other = OtherAccount(call.Text("removeAccountId"));
  if (!other) return Refused(400, "bad_parameter", "removeAccountId must name a hero.");
  // The caller goes first and the member to remove second. Whether the caller may do this is
  // decided by Parties, and its reason goes back with a 409.
  const PartyChange change = parties_.Remove(call.accountId, *other);
  if (change.refusal != PartyRefusal::None)
    return Refused(409, "party_refused", Parties::Reason(change.refusal));
  Publish(change);
  return Bool(true);
}

void Social::Moved(const std::string& accountId, Cell cell) {
  // Only a change of cell is news for the companions.
  const auto last = lastCell_.find(accountId);
  if (last != lastCell_.end() && last->second == cell) return;
  // Noted before the party test, so solo moves count as well. A repeated report of the same cell
  // then stays quiet after the hero joins a party.
  lastCell_[accountId] = cell;
  const PartyState* party = parties_.Of(accountId);
  // Parties::Of can find a party for someone who is not yet a member, so MemberParty is asked too;
  // an invited player's steps are not pushed.
  if (party == nullptr || parties_.MemberParty(accountId).empty()) return;
  PushParty(*party);
}

Response Social::ChatBan(const Request& request) {
  rapidjson::Document doc;
  std::string why;
  if (!velmora::ReadJson(request.body, doc, why) || !doc.IsObject() ||
      !doc.HasMember("accountId") || !doc["accountId"].IsString() || !doc.HasMember("ban") ||
      !doc["ban"].IsBool())
    return Refused(400, "bad_body", "Send {\"accountId\": \"...\", \"ban\": true|false}.");
  const std::string account = doc["accountId"].GetString();
  Statement q(game_.realm.db, "UPDATE game_heroes SET chat_ban = ? WHERE account_id = ?");
  q.Bind(1, doc["ban"].GetBool() ? 1 : 0).Bind(2, account).Run();
  // SQLite counts matched rows even when the value stays the same, so repeating a ban succeeds and
  // zero means there is no such hero.
  if (q.Changes() == 0)
    return Refused(404, "no_hero", "There is no hero with the account id " + account + ".");
  base::log::Info("Chat ban of {} set to {}", account, doc["ban"].GetBool());
  // After the update, so the pushed hero already carries the new ban state. SendChat looks the
  // hero up for each message.
  game_.realtime.PushHero(account);
  return Response::Json(
      200, std::string("{\"chatBan\":") + (doc["ban"].GetBool() ? "true" : "false") + "}");
}

void Social::Register(const std::shared_ptr<Social>& self, OperationRoutes& routes) {
  // Every route and callback holds the subsystem, so it lives as long as the game module's parts.
  const auto bind = [&](const char* name, Response (Social::*fn)(const OperationCall&)) {
    // Copies the shared pointer and the method pointer into the handler; the outer lambda's
    // references end with this function and must not be kept.
    routes.Handle(name, [self, fn](const OperationCall& call) { return (*self.*fn)(call); });
  };
  bind("SendChatMessage", &Social::SendChat);
  bind("GetLastChatMsg", &Social::History);
  bind("FindPlayer", &Social::FindPlayer);
  bind("GetFriends", &Social::Friends);
  bind("AddFriend", &Social::AddFriend);
  bind("ApproveFriend", &Social::ApproveFriend);
  bind("DeleteFriend", &Social::DeleteFriend);
  bind("AddToParty", &Social::Invite);
  bind("Accept", &Social::AcceptInvite);
  bind("LeaveParty", &Social::Leave);
  bind("RemoveFromParty", &Social::RemoveMember);
  Game& game = self->game_;
  // The ban is a plain admin route on the router, not a player operation, so it gets the raw
  // request without a calling account.
  game.realm.router.Add("POST", "/realm-admin/chat-ban",
                        [self](const Request& r) { return self->ChatBan(r); });
  // These callbacks keep online_ and the party positions current; without them Invite would find
  // everyone offline.
  game.realtime.OnSignedIn([self](const std::string& a) { self->SignedIn(a); });
  game.realtime.OnSignedOut([self](const std::string& a) { self->SignedOut(a); });
  game.world.OnMoved([self](const std::string& a, Cell c) { self->Moved(a, c); });
}

}  // namespace

// The shared pointer made here is handed to the handlers, which keep the object alive after this
// function returns.
void RegisterSocialOperations(Game& game, OperationRoutes& routes) {
  Social::Register(std::make_shared<Social>(game), routes);
}

}  // namespace realm::game
