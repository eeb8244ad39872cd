/*
 * Answers the services' request for a player name with a dialog window. Awake installs the prompt,
 * Ask stores the callback and opens the window, and Confirm or Cancel passes the result on through
 * Answer. At most one question is pending at a time.
 */
#include "client/core/TestPlayerDialog.h"

#include "engine/core/GameObject.h"
#include "services/TestPlayers.h"

namespace velmora {

void TestPlayerDialog::Awake() {
  // The prompt holds a Ref instead of a bare this, so a call after the dialog is gone gets nullopt
  // at once.
  engine::Ref<TestPlayerDialog> self(this);
  services::SetPlayerPrompt([self](const std::string& title, auto answer) {
    if (TestPlayerDialog* me = self.get()) return me->Ask(title, std::move(answer));
    answer(std::nullopt);
  });
}

void TestPlayerDialog::OnDestroy() {
  services::SetPlayerPrompt(nullptr);
  Answer(std::nullopt);
}

void TestPlayerDialog::Ask(const std::string& title,
                           std::function<void(std::optional<std::string>)> answer) {
  Answer(std::nullopt);  // a question still open is cancelled by the new one
  pending_ = std::move(answer);
  if (auto* t = Title.get()) t->text = title;
  if (auto* f = PlayerName.get()) f->SetText("");
  if (auto* w = Window.get()) w->SetActive(true);
}

void TestPlayerDialog::Confirm() {
  const auto* f = PlayerName.get();
  // Without a name field the answer is nullopt, just as for Cancel; a field left blank still
  // answers with an empty string.
  Answer(f ? std::optional<std::string>(f->text) : std::nullopt);
}

void TestPlayerDialog::Cancel() {
  Answer(std::nullopt);
}

void TestPlayerDialog::Answer(std::optional<std::string> name) {
  if (auto* w = Window.get()) w->SetActive(false);
  // The callback is taken out and pending_ cleared before the call, so a callback that asks again
  // keeps its new question, and a second Answer finds nothing to call.
  auto answer = std::move(pending_);
  pending_ = nullptr;
  if (answer) answer(std::move(name));
}

void TestPlayerDialog::Reflect(engine::TypeBuilder& t) {
  t.Field("Window", &TestPlayerDialog::Window)
      .Field("Title", &TestPlayerDialog::Title)
      .Field("PlayerName", &TestPlayerDialog::PlayerName);
  t.Method("Confirm", &TestPlayerDialog::Confirm);
  t.Method("Cancel", &TestPlayerDialog::Cancel);
}

}  // namespace velmora
