/*
 * Shows how many letters are unread. The number is requested once at Start and again whenever
 * UpdateInfoAbountCountOfUnreadedEmail is called; there is no polling, so the display stays as it
 * was between calls.
 */
#include "client/social/GetUnreadedEmailCount.h"

#include "client/net/APIManager.h"
#include "client/social/SocialUi.h"
#include "engine/core/Registry.h"
#include "engine/log/Log.h"

namespace velmora {

void GetUnreadedEmailCount::Reflect(engine::TypeBuilder& t) {
  t.Field("CountOfEmailWindow", &GetUnreadedEmailCount::CountOfEmailWindow)
      .Field("CountOfEmailText", &GetUnreadedEmailCount::CountOfEmailText)
      .Method("UpdateInfoAbountCountOfUnreadedEmail",
              &GetUnreadedEmailCount::UpdateInfoAbountCountOfUnreadedEmail);
}

void GetUnreadedEmailCount::Start() {
  UpdateInfoAbountCountOfUnreadedEmail();
}

void GetUnreadedEmailCount::UpdateInfoAbountCountOfUnreadedEmail() {
  if (APIManager* api = APIManager::Find())
    StartCoroutine(api->GetUnreadedEmailCount([this](std::int32_t n) { ResponseHandler(n); }));
}

void GetUnreadedEmailCount::ResponseHandler(std::int32_t count) {
  engine::log::Info("Email count: {}", count);
  // Zero or less hides the window and leaves the old text in it, which is rewritten before it can
  // matter: a count of 3 shows the window with "3".
  if (count > 0) {
    social::Show(CountOfEmailWindow, true);
    social::SetText(CountOfEmailText, std::to_string(count));
  } else {
    social::Show(CountOfEmailWindow, false);
  }
}

}  // namespace velmora
