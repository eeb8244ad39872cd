// Players' feedback: SendFeedback keeps the message; the maintainers read it at
// GET /realm-admin/feedback (and with the admin command "feedback").
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <memory>

#include "base/Log.h"
#include "realm/game/FeedbackBox.h"
#include "realm/game/GameRoutes.h"

namespace realm::game {

namespace {

// The writer escapes the text, so quotes or line breaks in a message cannot break the JSON. With
// no feedback the answer is an empty array.
Response FeedbackList(const FeedbackBox& box) {
  rapidjson::StringBuffer b;
  rapidjson::Writer<rapidjson::StringBuffer> w(b);
  w.StartArray();
  for (const FeedbackEntry& e : box.All()) {
    w.StartObject();
    w.Key("id");
    w.Int64(e.id);
    w.Key("accountId");
    w.String(e.accountId);
    w.Key("message");
    w.String(e.message);
    w.Key("receivedAt");
    w.Int64(e.receivedAt);
    w.EndObject();
  }
  w.EndArray();
  return Response::Json(200, b.GetString());
}

}  // namespace

void RegisterFeedbackOperations(Game& game, OperationRoutes& routes) {
  // Both handlers hold a share of this box, so it lives as long as either of them and the
  // migration runs once. The game is captured by reference and must outlive the routes.
  auto box = std::make_shared<FeedbackBox>(game.realm.db);
  routes.Handle("SendFeedback", [&game, box](const OperationCall& call) {
    // The whole request body is the message, as plain text and not wrapped in JSON.
    const std::string& message = call.request.body;
    if (const std::string why = FeedbackBox::Refusal(message); !why.empty())
      return Response::Error(400, "bad_feedback", why);
    const auto id = box->Store(call.accountId, message, game.realm.clock.NowSeconds());
    // Logs the size and not the text, which is kept in the table alone.
    base::log::Info("Feedback {} received from account {} ({} bytes)", id, call.accountId,
                    message.size());
    return Response::Json(200, "{\"stored\":true}");
  });
  game.realm.router.Add("GET", "/realm-admin/feedback",
                        [box](const Request&) { return FeedbackList(*box); });
}

}  // namespace realm::game
