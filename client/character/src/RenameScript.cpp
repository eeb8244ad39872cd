/*
 * Sends the name typed by the player to the server and shows the outcome in the same window.
 * VerifyName starts the request and keeps its handle in pending_; Answer then either writes a
 * message and leaves the window open for another try, or closes it. The backdrop Bg follows the
 * component's enabling and disabling.
 */
#include "client/character/RenameScript.h"

#include "client/net/APIManager.h"
#include "engine/core/GameObject.h"
#include "engine/log/CrashLog.h"
#include "engine/log/Log.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/ui/RichText.h"

namespace velmora {

namespace {

void SetShown(const engine::Ref<engine::GameObject>& object, bool shown) {
  if (engine::GameObject* o = object.get()) o->SetActive(shown);
}

}  // namespace

void RenameScript::Reflect(engine::TypeBuilder& t) {
  t.Field("NewName", &RenameScript::NewName)
      .Field("RenameInfo", &RenameScript::RenameInfo)
      .Field("Bg", &RenameScript::Bg);
  t.Method("VerifyName", &RenameScript::VerifyName);
}

void RenameScript::OnEnable() {
  SetShown(Bg, true);
}

void RenameScript::OnDisable() {
  SetShown(Bg, false);
}

void RenameScript::SetInfo(const std::string& text) {
  if (engine::ui::Text* info = RenameInfo.get()) info->text = text;
}

void RenameScript::VerifyName() {
  // While a request is still running, further presses are ignored, so one name is not sent twice.
  if (!pending_.isDone()) return;
  APIManager* api = APIManager::Find();
  if (api == nullptr) {
    engine::log::Error("No request component (APIManager) is open; the name was not sent.");
    SetInfo("The realm cannot be reached. Please try again.");
    return;
  }
  // The name is not checked here; the server's code decides in Answer.
  const engine::ui::InputField* field = NewName.get();
  const std::string name = field ? field->text : "";
  engine::Analytics::LogEvent("Rename");
  SetInfo("");
  // The answer can arrive after this component is gone, so the callback goes through a Ref and
  // drops the answer if it no longer resolves.
  engine::Ref<RenameScript> self(this);
  pending_ = StartCoroutine(api->RenameCharacter(
      [self](Ptr<ResponseBase> answer) {
        if (RenameScript* me = self.get()) me->Answer(answer);
      },
      name));
}

void RenameScript::Answer(const Ptr<ResponseBase>& answer) {
  if (!answer) {
    SetInfo("The realm gave no answer. Please try again.");
    return;
  }
  if (answer->code != Code::SUCCESS) {
    // Text from the server, shown as plain text.
    SetInfo(engine::ui::EscapeMarkup(answer->description.value_or("")));
    return;
  }
  engine::PlayerPrefs::SetString("isFirstSign", "false");
  SetShown(Bg, false);
  gameObject().SetActive(false);
}

}  // namespace velmora
