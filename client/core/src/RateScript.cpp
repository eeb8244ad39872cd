/*
 * Takes a rating from the name of the pressed star. Ratings 1 to 3 are thanked for on the spot,
 * while 4 and 5 open the store page and hide this object; both kinds are reported to analytics.
 */
#include "client/core/RateScript.h"

#include "client/core/Configuration.h"
#include "engine/core/GameObject.h"
#include "engine/log/CrashLog.h"
#include "engine/storage/PlayerPrefs.h"
#include "services/Browser.h"

namespace velmora {

void RateScript::SetStars(const engine::GameObject& star) {
  SetStarsNamed(star.name());
}

void RateScript::SetStarsNamed(const std::string& n) {
  // Stored before the name is examined, so the rating counts as given and the button disappears
  // whichever star was pressed.
  engine::PlayerPrefs::SetString("rate", "true");
  if (auto* button = RateButton.get()) button->SetActive(false);
  if (n == "1" || n == "2" || n == "3") {
    if (auto* text = Message.get()) text->text = "Thank you!";
    // For "2", '2' - '0' gives 2, so the toggles at index 0 and 1 come on and the other three go
    // off.
    const int given = n[0] - '0';
    engine::Ref<engine::ui::Toggle>* stars[] = {&Toggle_1, &Toggle_2, &Toggle_3, &Toggle_4,
                                                &Toggle_5};
    for (int i = 0; i < 5; ++i)
      if (auto* toggle = stars[i]->get()) toggle->SetIsOnWithoutNotify(i < given);
    engine::Analytics::LogEvent("rate_" + n);
  } else if (n == "4" || n == "5") {
    engine::Analytics::LogEvent("rate_" + n);
    services::OpenURL(Configuration::storePage);
    gameObject().SetActive(false);
  }
}

void RateScript::Reflect(engine::TypeBuilder& t) {
  t.Field("Message", &RateScript::Message)
      .Field("Toggle_1", &RateScript::Toggle_1)
      .Field("Toggle_2", &RateScript::Toggle_2)
      .Field("Toggle_3", &RateScript::Toggle_3)
      .Field("Toggle_4", &RateScript::Toggle_4)
      .Field("Toggle_5", &RateScript::Toggle_5)
      .Field("RateButton", &RateScript::RateButton);
  t.Method("SetStars", &RateScript::SetStars);
}

}  // namespace velmora
