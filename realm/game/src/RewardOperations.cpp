// Game events on the wire: the lists, claims, chests, the video payout and premium. The chest,
// video and premium requests carry a payload encrypted with the payload password; it must
// decrypt to the caller's own session token (or account id) and may be used only once (each
// encryption has a fresh initialisation vector, which the realm remembers for as long as the
// payload could pass: see PayloadScope).
#include <charconv>
#include <memory>

#include "base/Log.h"
#include "protocol/Json.h"
#include "realm/game/Battles.h"
#include "realm/game/GameRoutes.h"
#include "realm/game/PayloadCipher.h"
#include "realm/game/Rewards.h"
#include "realm/server/Database.h"
#include "realm/server/Statement.h"

namespace realm::game {

namespace {

// Read from the database for each proof, so a changed password applies from the next check. A
// missing table throws and ends like a missing row, which Prove answers with 503.
std::optional<std::string> PayloadPassword(sqlite3* db) {
  try {
    Statement q(db, "SELECT value FROM remote_config WHERE key = 'pass'");
    if (q.Step()) return q.Text(0);
  } catch (const std::exception&) {
    // No cloud emulator in this realm: no password to check against.
  }
  return std::nullopt;
}

Response Refuse(const Refusal& r) {
  return Response::Error(r.status, r.code, r.message);
}

// Checks one encrypted payload against the text it must carry; on success its salt is added to
// `proofs` with what it proved. An error answer when it does not prove the session.
std::optional<Response> Prove(Game& game, Rewards& rewards, const std::string& accountId,
                              const velmora::Ptr<velmora::AESEncryptedText>& payload,
                              PayloadScope scope,
                              const std::function<bool(const std::string&)>& fits,
                              std::vector<UsedPayload>& proofs) {
  // Nothing is stored by these checks. The caller hands proofs to Rewards, which records the salts
  // in the same transaction as the payment, so a request refused later leaves its payload usable.
  if (!payload || !payload->salt || !payload->encryptedText)
    return Response::Error(400, "bad_payload",
                           "The request needs an encrypted payload with salt and encryptedText.");
  const auto password = PayloadPassword(game.realm.db);
  if (!password)
    return Response::Error(503, "no_password",
                           "The realm has no payload password; the cloud service sets one.");
  const auto plain = DecryptPayload(*payload->salt, *payload->encryptedText, *password);
  // A failed decryption and a wrong text get the same answer.
  if (!plain || !fits(*plain)) {
    base::log::Warning("A payload of account {} did not decrypt to its session; refused",
                       accountId);
    return Response::Error(403, "bad_payload",
                           "The encrypted payload does not belong to this session.");
  }
  // Two payloads of one request never share a salt either: each encryption draws a fresh one.
  for (const UsedPayload& p : proofs)
    if (p.salt == *payload->salt)
      return Response::Error(409, "replayed", "This encrypted payload was already used.");
  // Added before the database check, so that SaltUsed covers this salt as well as the earlier
  // ones. When it refuses, callers return and discard the list.
  proofs.push_back({*payload->salt, scope});
  if (rewards.SaltUsed(accountId, proofs))
    return Response::Error(409, "replayed", "This encrypted payload was already used.");
  return std::nullopt;
}

// Null stands for a body that does not decode; the routes turn it into a 400 answer.
template <class R>
velmora::Ptr<R> Body(const Request& request) {
  try {
    return velmora::Decode<R>(request.body);
  } catch (const std::exception&) {
    return nullptr;
  }
}

// The list encoder takes shared pointers, so each event is copied into one.
std::string EncodeEvents(const std::vector<velmora::PlayerGameEvent>& events) {
  std::vector<velmora::Ptr<velmora::PlayerGameEvent>> list;
  for (const auto& e : events) list.push_back(std::make_shared<velmora::PlayerGameEvent>(e));
  return velmora::EncodeAs<velmora::List<velmora::Ptr<velmora::PlayerGameEvent>>>(list);
}

}  // namespace

// The migration runs first because the hooks and routes rely on the columns it adds. All of them
// share one Rewards object, kept alive by the captured pointer, while game is captured by
// reference and must outlive them.
void RegisterRewardOperations(Game& game, OperationRoutes& routes) {
  realm::Migrate(game.realm.db, kRewardsModuleName, RewardSchemaSteps());
  auto rewards = std::make_shared<Rewards>(game.realm.db, game.content);
  // Wires game happenings to progress: battles, sign-ins and purchases are counted here, without
  // any request from the client for the reward.
  game.battles.OnEnded([&game, rewards](BattleEnded& ended) {
    rewards->CountBattle(ended, game.realm.clock.NowSeconds());
  });
  game.hooks.OnSignedIn([rewards](std::string_view accountId, std::int64_t now) {
    rewards->CountLogin(accountId, now);
  });
  game.hooks.OnItemBought(
      [rewards](std::string_view accountId, std::int64_t templateId, std::int64_t now) {
        rewards->CountPurchase(accountId, templateId, now);
      });

  // Although it reads a list, this can write: Rewards creates the player's missing event rows and
  // chest timers on the way.
  routes.Handle("GetEvent", [&game, rewards](const OperationCall& call) {
    const auto kind = velmora::EnumFromName<velmora::GameEventKind>(call.Text("kind"));
    if (!kind) return Response::Error(400, "bad_parameter", "kind is not an event kind.");
    return Response::Json(200, EncodeEvents(rewards->ByKind(call.accountId, int(*kind),
                                                            game.realm.clock.NowSeconds())));
  });
  routes.Handle("GetEventByType", [&game, rewards](const OperationCall& call) {
    const auto type = velmora::EnumFromName<velmora::GameEventType>(call.Text("type"));
    if (!type) return Response::Error(400, "bad_parameter", "type is not an event type.");
    return Response::Json(200, EncodeEvents(rewards->ByType(call.accountId, int(*type),
                                                            game.realm.clock.NowSeconds())));
  });

  routes.Handle("SubmitEvent", [&game, rewards](const OperationCall& call) {
    const std::string& text = call.request.body;
    std::int64_t id = 0;
    // The whole body must be the number: "42" passes, while "42 ", "+42", "0" and an empty body
    // are refused.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
    if (ec != std::errc() || end != text.data() + text.size() || id <= 0)
      return Response::Error(400, "bad_body", "Send the event's id as a decimal number.");
    // The id names the player's own event row, as sent in PlayerGameEvent, not the event's
    // definition.
    const auto out = rewards->Submit(call.accountId, id, game.realm.clock.NowSeconds());
    if (out.refusal) return Refuse(*out.refusal);
    // The payment is committed by now, so the hero sent over the socket includes it.
    game.realtime.PushHero(call.accountId);
    return Response::Json(200, "true");
  });

  routes.Handle("OpenChest", [&game, rewards](const OperationCall& call) {
    const auto payload = Body<velmora::AESEncryptedText>(call.request);
    if (!payload) return Response::Error(400, "bad_body", "Send the encrypted session token.");
    // The decrypted payload must equal this request parameter exactly.
    const std::string token = call.Text("token");
    std::vector<UsedPayload> proofs;
    if (auto refused = Prove(
            game, *rewards, call.accountId, payload, PayloadScope::Session,
            [&](const std::string& p) { return p == token; }, proofs))
      return *refused;
    // The proofs go along so that the salt is stored together with the opening. A refused opening
    // stores none.
    const auto out = rewards->OpenChest(call.accountId, call.Int64("eventId"), call.Bool("isFree"),
                                        call.Bool("isBuy"), game.realm.clock.NowSeconds(), proofs);
    if (out.refusal) return Refuse(*out.refusal);
    game.realtime.PushHero(call.accountId);
    std::vector<velmora::Ptr<velmora::Reward>> list;
    for (const auto& r : *out.value) list.push_back(std::make_shared<velmora::Reward>(r));
    return Response::Json(200,
                          velmora::EncodeAs<velmora::List<velmora::Ptr<velmora::Reward>>>(list));
  });

  routes.Handle("SendReward", [&game, rewards](const OperationCall& call) {
    const auto req = Body<velmora::RewardReq>(call.request);
    if (!req) return Response::Error(400, "bad_body", "Send a RewardReq.");
    // Read once, so that the freshness check, the cooldown and the recorded salts all use the same
    // second.
    const std::int64_t now = game.realm.clock.NowSeconds();
    const std::string token = call.Text("token");
    // Shared by both proofs below, which lets the second Prove notice that it repeats the first
    // one's salt.
    std::vector<UsedPayload> proofs;
    if (auto refused = Prove(
            game, *rewards, call.accountId, req->encryptedText, PayloadScope::Session,
            [&](const std::string& p) { return p == token; }, proofs))
      return *refused;
    // The secret must be a plain decimal time in seconds, strictly within the skew on either side.
    // With a skew of 300 and now at 1000, 701 to 1299 would pass and 700 or 1300 would not.
    // DropUsedPayloads relies on this window.
    const auto fresh = [now](const std::string& p) {
      std::int64_t t = 0;
      const auto [end, ec] = std::from_chars(p.data(), p.data() + p.size(), t);
      return ec == std::errc() && end == p.data() + p.size() &&
             t > now - kPayloadClockSkewSeconds && t < now + kPayloadClockSkewSeconds;
    };
    if (auto refused =
            Prove(game, *rewards, call.accountId, req->secret, PayloadScope::Moment, fresh, proofs))
      return *refused;
    // The realm pays only what a finished video earns, whatever else the list asks for.
    const bool videoPayout = req->rewards && req->rewards->size() == 1 && req->rewards->front() &&
                             req->rewards->front()->rewardsType == velmora::RewardsType::CRYSTALS &&
                             req->rewards->front()->amount == kVideoCrystals;
    // A list with a second entry, a null entry, or another type or amount is refused whole, not
    // trimmed. VideoPayout takes the amount from kVideoCrystals, never from the request.
    if (!videoPayout)
      return Response::Error(400, "bad_rewards", "A finished video pays exactly 25 crystals.");
    const auto out = rewards->VideoPayout(call.accountId, now, proofs);
    if (out.refusal) return Refuse(*out.refusal);
    game.realtime.PushHero(call.accountId);
    return Response::Json(200, "true");
  });

  // This payload carries the account id instead of the session token. That text does not expire
  // with a session, so its salt is stored under a scope that DropUsedPayloads leaves alone.
  routes.Handle("SavePremium", [&game, rewards](const OperationCall& call) {
    const auto req = Body<velmora::PremiumAccountReq>(call.request);
    if (!req) return Response::Error(400, "bad_body", "Send a PremiumAccountReq.");
    std::vector<UsedPayload> proofs;
    if (auto refused = Prove(
            game, *rewards, call.accountId, req->encryptedText, PayloadScope::Account,
            [&](const std::string& p) { return p == call.accountId; }, proofs))
      return *refused;
    const auto out = rewards->BuyPremium(call.accountId, req->premiumInDay,
                                         game.realm.clock.NowSeconds(), proofs);
    if (out.refusal) return Refuse(*out.refusal);
    // False means the crystals could not be taken: nothing changed, so there is no hero to push,
    // and the client gets 200 with "false" instead of an error.
    if (*out.value) game.realtime.PushHero(call.accountId);
    return Response::Json(200, *out.value ? "true" : "false");
  });
}

// A temporary Rewards is enough, since PremiumOf only reads the database.
velmora::Premium PremiumOfAccount(sqlite3* db, const Content& content, std::string_view accountId,
                                  std::int64_t now) {
  return Rewards(db, content).PremiumOf(accountId, now);
}

}  // namespace realm::game
