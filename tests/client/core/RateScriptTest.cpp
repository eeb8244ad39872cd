/*
 * Builds a rating window by hand and checks what choosing a star does. One to three stars light up
 * and bring thanks in the open window, while four or five hide the window and open the store page.
 * Either way the answer is stored under "rate", the button that leads to the window disappears and
 * an analytics event names the star. A name that is no star stores the answer and hides the
 * button, but does nothing more.
 */
#include "client/core/RateScript.h"

#include "SessionFixture.h"

namespace velmora_test {
namespace {

using velmora::RateScript;

class RateScriptTest : public SessionFixture {
 protected:
  RateScriptTest() {
    velmora::Configuration::storePage = "https://store.example/velmora";
    Start();
  }

  // The button stands outside the window, so hiding the one can be told from hiding the other. The
  // toggles are children named "1" to "5", and it is the name of the object passed to SetStars()
  // that tells which star was chosen.
  RateScript& MakeWindow() {
    engine::GameObject& button = engine::GameObject::Create("RateButton");
    engine::GameObject& window = engine::GameObject::Create("RateWindow");
    auto& rate = window.AddComponent<RateScript>();
    rate.RateButton = &button;
    rate.Message = &engine::GameObject::Create("Message", &window.transform())
                        .AddComponent<engine::ui::Text>();
    // Pointers to the five fields let one loop fill them all in star order.
    engine::Ref<engine::ui::Toggle>* stars[] = {&rate.Toggle_1, &rate.Toggle_2, &rate.Toggle_3,
                                                &rate.Toggle_4, &rate.Toggle_5};
    for (int i = 0; i < 5; ++i)
      *stars[i] = &engine::GameObject::Create(std::to_string(i + 1), &window.transform())
                       .AddComponent<engine::ui::Toggle>();
    return rate;
  }

  // Draws the toggles as text, so two lit stars read "**..." and a mismatch is plain in the test
  // output.
  static std::string Lit(const RateScript& r) {
    std::string lit;
    for (auto* t : {&r.Toggle_1, &r.Toggle_2, &r.Toggle_3, &r.Toggle_4, &r.Toggle_5})
      lit += (*t)->isOn ? '*' : '.';
    return lit;
  }
};

TEST_F(RateScriptTest, StarsThankLightOrOpenTheStoreAndTheAnswerIsFinal) {
  struct Case {
    const char* star;
    const char* lit;
    bool thanked;
    bool storeOpened;
  };
  const Case cases[] = {
      {"1", "*....", true, false}, {"2", "**...", true, false}, {"3", "***..", true, false},
      {"4", ".....", false, true}, {"5", ".....", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.star);
    // The stored answer of the previous case is removed, so the check below proves that this case
    // wrote it.
    engine::PlayerPrefs::DeleteKey("rate");
    Mark();
    RateScript& rate = MakeWindow();
    // The search stays within this window's children, because windows from earlier cases still
    // exist with stars of the same names.
    const engine::GameObject* star = nullptr;
    for (auto* child : rate.gameObject().childObjects())
      if (child->name() == c.star) star = child;
    ASSERT_NE(star, nullptr);
    rate.SetStars(*star);

    EXPECT_EQ(engine::PlayerPrefs::GetString("rate"), "true");
    EXPECT_FALSE(rate.RateButton->activeSelf());
    EXPECT_EQ(Lit(rate), c.lit);
    EXPECT_EQ(rate.Message->text, c.thanked ? "Thank you!" : "");
    EXPECT_EQ(rate.gameObject().activeSelf(), !c.storeOpened) << "the window hides for 4 and 5";
    // Comparing the two values also checks that one to three stars do not open the store.
    EXPECT_EQ(Logged("Opening https://store.example/velmora"), c.storeOpened);
    // Each case looks for its own event name, so events left in the file by earlier cases do no
    // harm.
    EXPECT_NE(ReadFile("analytics.jsonl").find(std::string("\"rate_") + c.star + "\""),
              std::string::npos);
  }
}

TEST_F(RateScriptTest, AnotherObjectNameOnlyMakesTheAnswerFinal) {
  RateScript& rate = MakeWindow();
  rate.SetStarsNamed("Stars");
  EXPECT_EQ(engine::PlayerPrefs::GetString("rate"), "true");
  EXPECT_FALSE(rate.RateButton->activeSelf());
  EXPECT_EQ(Lit(rate), ".....");
  EXPECT_TRUE(rate.gameObject().activeSelf());
  EXPECT_EQ(ReadFile("analytics.jsonl").find("rate_"), std::string::npos);
}

}  // namespace
}  // namespace velmora_test
