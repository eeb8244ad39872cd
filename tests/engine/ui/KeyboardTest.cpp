// The keyboard and the pointer as players use them: focus order, the window's buttons on Enter
// and Escape, editing inside a field, hover and pressed tints, the mouse wheel.
#include "UiFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/KeyboardNavigation.h"
#include "engine/ui/RichText.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiSystem.h"

namespace engine::ui::test {
namespace {

class KeyboardTest : public UiFixture {
 protected:
  // Built while the fixture is constructed, after its UiFixture base, so each test starts with an
  // empty canvas of its own.
  GameObject& canvas = MakeCanvas("Canvas", 0);

  // The field sits on an image, which gives it an area to click, and its text is a child of the
  // same size. The field shows its contents through textComponent, so tests can compare the typed
  // text with what the label displays.
  InputField& MakeField(const std::string& name, GameObject& parent, Vector2 at,
                        Vector2 size = {300, 40}) {
    GameObject& o = MakeImage(name, parent, at, size);
    auto& label = MakeRect("Text", o, {0, 0}, size).AddComponent<Text>();
    label.fontSize = 20;
    auto& field = o.AddComponent<InputField>();
    field.textComponent = &label;
    return field;
  }
  // With a log, each press appends the button's name. The listener copies the name but keeps only
  // a pointer to the log, so the log must exist for as long as the button can be pressed.
  Button& MakeButton(const std::string& name, GameObject& parent, Vector2 at,
                     std::vector<std::string>* log = nullptr) {
    GameObject& o = MakeImage(name, parent, at, {120, 40});
    auto& button = o.AddComponent<Button>();
    button.targetGraphic = o.GetComponent<Image>();
    if (log != nullptr)
      button.onClick.AddListener([log, name](const Arg&) { log->push_back(name); });
    return button;
  }
  // Sends one key and runs one frame, so successive calls land in separate frames. Tests that need
  // text and a key in the same frame queue them directly.
  void Key(KeyCode key, bool shift = false, bool ctrl = false) {
    Input::QueueKey(key, shift, ctrl);
    engine().RunFrame();
  }
  void Type(const std::string& text) {
    Input::QueueText(text);
    engine().RunFrame();
  }
  // Returns an empty string when nothing is selected, so that an absent focus also compares as a
  // name.
  std::string Focused() {
    GameObject* o = EventSystem::current().currentSelectedGameObject();
    return o != nullptr ? o->name() : "";
  }
};

TEST_F(KeyboardTest, TabWalksTheTopWindowsFieldsAndButtonsBothWaysAndAWindowAboveTakesIt) {
  MakeButton("Exit", canvas, {560, 320});  // a canvas's own button is no window
  GameObject& login = MakeRect("Login", canvas, {0, 0}, {600, 500});
  InputField& emailField = MakeField("Email", login, {0, 100});
  MakeField("Password", login, {0, 40});
  // Hidden is inactive and Disabled cannot be used, so Tab has to pass over both.
  MakeButton("Hidden", login, {0, -20}).gameObject().SetActive(false);
  MakeButton("Disabled", login, {0, -20}).interactable = false;
  MakeButton("SignIn", login, {0, -80});
  engine().RunFrame();

  std::vector<std::string> order;
  // Three widgets can take the focus, so the fourth Tab wraps round to Email. Shift+Tab then goes
  // the other way from Email, back over the start to SignIn.
  for (int i = 0; i < 4; ++i) {
    Key(KeyCode::Tab);
    order.push_back(Focused());
  }
  EXPECT_EQ(order, (std::vector<std::string>{"Email", "Password", "SignIn", "Email"}));
  InputField* email = &emailField;
  EXPECT_TRUE(email->isFocused()) << "a field reached by Tab is being edited";
  Key(KeyCode::Tab, /*shift=*/true);
  EXPECT_EQ(Focused(), "SignIn");
  EXPECT_FALSE(email->isFocused());

  GameObject& popup = MakeRect("Registration", canvas, {0, 0}, {400, 300});
  MakeField("NewEmail", popup, {0, 50});
  MakeButton("Create", popup, {0, -50});
  engine().RunFrame();
  // The focus is still on SignIn in the window below. Tab does not go on from there but enters the
  // new window at its first field, and two further Tabs pass Create and wrap.
  Key(KeyCode::Tab);
  EXPECT_EQ(Focused(), "NewEmail") << "the window shown last is the top one";
  Key(KeyCode::Tab);
  Key(KeyCode::Tab);
  EXPECT_EQ(Focused(), "NewEmail");
}

TEST_F(KeyboardTest, AMessageThatIsOneButtonIsAWindowWhenItCarriesWindowKeys) {
  MakeButton("SignOut", canvas, {560, 320});  // a canvas's own button stays no window
  GameObject& menu = MakeRect("Menu", canvas, {0, -300}, {600, 80});
  MakeButton("Skills", menu, {0, 0});
  std::vector<std::string> pressed;
  Button& message = MakeButton("Message", canvas, {0, 0}, &pressed);
  // Without this component the message would be a button lying directly on the canvas, like
  // SignOut, and would not count as a window. Both keys are given the same button, so Escape
  // presses it too.
  auto& keys = message.gameObject().AddComponent<WindowKeys>();
  keys.defaultButton = &message;
  keys.cancelButton = &message;
  engine().RunFrame();
  Key(KeyCode::Tab);
  EXPECT_EQ(Focused(), "Message");
  Key(KeyCode::Tab);
  EXPECT_EQ(Focused(), "Message") << "the message keeps the keyboard while it is shown";
  Key(KeyCode::Escape);
  EXPECT_EQ(pressed, (std::vector<std::string>{"Message"}));
}

TEST_F(KeyboardTest, EnterPressesTheDefaultButtonWithEverythingTypedUntilThen) {
  GameObject& login = MakeRect("Login", canvas, {0, 0}, {600, 500});
  InputField& email = MakeField("Email", login, {0, 100});
  std::vector<std::string> pressed;
  std::string emailAtPress;
  Button& signIn = MakeButton("SignIn", login, {0, -80}, &pressed);
  // Copies the field's text at the moment of the press. Reading it after the frame would not show
  // whether the typing had reached the field before the button's listeners ran.
  signIn.onClick.AddListener([&](const Arg&) { emailAtPress = email.text; });
  MakeButton("Register", login, {0, -140}, &pressed);
  auto& keys = login.AddComponent<WindowKeys>();
  keys.defaultButton = &signIn;
  engine().RunFrame();

  Key(KeyCode::Tab);
  ASSERT_TRUE(email.isFocused());
  // Typing and Enter in one frame: the field takes the typing before the button is pressed.
  Input::QueueText("hero@velmora.test");
  Input::QueueKey(KeyCode::Return);
  engine().RunFrame();
  EXPECT_EQ(pressed, (std::vector<std::string>{"SignIn"}));
  EXPECT_EQ(emailAtPress, "hero@velmora.test");
  EXPECT_FALSE(email.isFocused()) << "Enter ends the edit";

  // On a focused button, Enter and Space press that button, not the default one.
  Key(KeyCode::Tab);
  Key(KeyCode::Tab);
  Key(KeyCode::Tab);
  ASSERT_EQ(Focused(), "Register");
  Key(KeyCode::Return);
  Key(KeyCode::Space);
  EXPECT_EQ(pressed, (std::vector<std::string>{"SignIn", "Register", "Register"}));

  signIn.interactable = false;
  // With a button still selected, Enter would press that one, so the selection is cleared to leave
  // the default button as the only candidate. The size stays at the three presses made before.
  EventSystem::current().SetSelectedGameObject(nullptr);
  Key(KeyCode::Return);
  EXPECT_EQ(pressed.size(), 3u) << "a default button that cannot be used is not pressed";
}

// Branch keeps the focus when Confirm appears above it. Space then presses nothing, neither Branch
// behind the window nor the default button, while Enter goes to Yes. Pressing Space first shows
// that the log is still empty before Enter adds its entry.
TEST_F(KeyboardTest, AWindowShownOverTheFocusedWidgetTakesEnterAndSpace) {
  std::vector<std::string> pressed;
  GameObject& menu = MakeRect("Menu", canvas, {0, 200}, {600, 100});
  MakeButton("Branch", menu, {0, 0}, &pressed);
  engine().RunFrame();
  Key(KeyCode::Tab);
  ASSERT_EQ(Focused(), "Branch");
  GameObject& ask = MakeRect("Confirm", canvas, {0, -100}, {400, 200});
  Button& yes = MakeButton("Yes", ask, {-80, 0}, &pressed);
  MakeButton("No", ask, {80, 0}, &pressed);
  ask.AddComponent<WindowKeys>().defaultButton = &yes;
  engine().RunFrame();
  Key(KeyCode::Space);
  EXPECT_TRUE(pressed.empty()) << "the widget behind the window is not pressed";
  Key(KeyCode::Return);
  EXPECT_EQ(pressed, (std::vector<std::string>{"Yes"}));
}

TEST_F(KeyboardTest, SpaceFlipsAFocusedToggle) {
  GameObject& window = MakeRect("Options", canvas, {0, 0}, {600, 500});
  GameObject& o = MakeImage("RememberMe", window, {0, 0}, {40, 40});
  auto& toggle = o.AddComponent<Toggle>();
  engine().RunFrame();
  Key(KeyCode::Tab);
  ASSERT_EQ(Focused(), "RememberMe");
  // The toggle starts off, so the first press turns it on and the second turns it off again.
  Key(KeyCode::Space);
  EXPECT_TRUE(toggle.isOn);
  Key(KeyCode::Space);
  EXPECT_FALSE(toggle.isOn);
}

TEST_F(KeyboardTest, TabReachesASliderAndTheArrowsMoveItWithinItsRange) {
  GameObject& window = MakeRect("Options", canvas, {0, 0}, {600, 500});
  auto& slider = MakeImage("Volume", window, {0, 0}, {300, 20}).AddComponent<Slider>();
  slider.value = 0.5f;
  std::vector<float> heard;
  slider.onValueChanged.AddListener([&heard](const Arg& a) {
    // The listener's argument holds a double although the slider's value is a float. Asking for
    // another type would yield a null pointer and leave the list empty, which the size check
    // further down would report.
    if (const double* v = std::any_cast<double>(&a.value()))
      heard.push_back(static_cast<float>(*v));
  });
  auto& steps = MakeImage("Steps", window, {0, -60}, {300, 20}).AddComponent<Slider>();
  // With whole numbers an arrow moves the value by 1, so Right, Down, Right goes 0, 1, 0, 1.
  steps.maxValue = 3;
  steps.wholeNumbers = true;
  engine().RunFrame();
  Key(KeyCode::Tab);
  ASSERT_EQ(Focused(), "Volume");
  // Right and Up both raise the value by a tenth of the range, 0.5 to 0.6 to 0.7. Twelve steps to
  // the left would take it to -0.5, so the range has to stop it at 0. The first value heard is
  // 0.6, the result after the change.
  Key(KeyCode::Right);
  Key(KeyCode::Up);
  EXPECT_NEAR(slider.value, 0.7f, 1e-5f);
  for (int i = 0; i < 12; ++i) Key(KeyCode::Left);
  EXPECT_FLOAT_EQ(slider.value, 0.f);  // clamped at the end of the range
  ASSERT_GE(heard.size(), 2u);
  EXPECT_NEAR(heard.front(), 0.6f, 1e-5f);
  Key(KeyCode::Tab);
  ASSERT_EQ(Focused(), "Steps");
  Key(KeyCode::Right);
  Key(KeyCode::Down);
  Key(KeyCode::Right);
  EXPECT_FLOAT_EQ(steps.value, 1.f);
  EXPECT_FLOAT_EQ(slider.value, 0.f);  // only the focused slider moves
}

TEST_F(KeyboardTest, TheScreensBarsAreNoWindowsSoTabWalksThemWithTheScreensOwnButtons) {
  GameObject& bottom = MakeRect("BottomBar", canvas, {0, -320}, {800, 60});
  MakeButton("Inventory", bottom, {-100, 0});
  MakeButton("Skills", bottom, {100, 0});
  GameObject& social = MakeRect("Social", canvas, {560, 0}, {100, 300});
  MakeButton("Chat", social, {0, 0});
  MakeButton("Gear", canvas, {560, 320});
  // The mark keeps each bar from being taken for a window. Without it one bar would hold the
  // keyboard, and Tab would not pass from its buttons to the other bar and to Gear, which lies
  // directly on the canvas.
  for (GameObject* bar : {&bottom, &social}) bar->AddComponent<KeyboardBar>();
  GameObject& popup = MakeRect("Popup", canvas, {0, 0}, {400, 300});
  MakeButton("Ok", popup, {0, 0});
  // Switched off before the first frame, since a shown popup would be the top window and take the
  // Tabs meant for the bars.
  popup.SetActive(false);
  engine().RunFrame();
  std::vector<std::string> walked;
  // Four buttons can be reached, so the fifth Tab shows the wrap back to Inventory.
  for (int i = 0; i < 5; ++i) {
    Key(KeyCode::Tab);
    walked.push_back(Focused());
  }
  EXPECT_EQ(walked, (std::vector<std::string>{"Inventory", "Skills", "Chat", "Gear", "Inventory"}));
  popup.SetActive(true);  // a shown window still takes the keyboard
  engine().RunFrame();
  Key(KeyCode::Tab);
  EXPECT_EQ(Focused(), "Ok");
}

// The cases show the order of the search: the button named by WindowKeys or a button called Close
// or Back in the window, then a Back button on the screen itself. With none of these Escape
// presses nothing, and the window's Ok button is not used in its place.
TEST_F(KeyboardTest, EscapePressesTheTopWindowsCancelButtonOrTheScreensBack) {
  const struct {
    const char* name;
    bool withKeys;
    bool screenBack;
    const char* expected;
  } cases[] = {
      {"Close", false, false, "Close"},         // found by its name
      {"Back", false, false, "Back"},           // found by its name
      {"Dismiss", true, false, "Dismiss"},      // named on the window
      {"Dismiss", false, false, ""},            // neither: Escape does nothing
      {"Dismiss", false, true, "Screen/Back"},  // the screen's own Back, outside the window
      {"Close", false, true, "Close"},          // the window's own comes first
  };
  for (const auto& c : cases) {
    GameObject& window = MakeRect("Window", canvas, {0, 0}, {600, 500});
    std::vector<std::string> pressed;
    MakeButton("Ok", window, {0, 0}, &pressed);
    Button& cancel = MakeButton(c.name, window, {0, -60}, &pressed);
    if (c.withKeys) window.AddComponent<WindowKeys>().cancelButton = &cancel;
    GameObject* back = nullptr;
    if (c.screenBack) {
      // This button gets no log of its own, because it would record "Back", the same as a window's
      // Back button. Its listener writes "Screen/Back" so that the two can be told apart.
      back = &MakeButton("Back", canvas, {-560, 320}).gameObject();
      static_cast<Button*>(back->GetComponent<Button>())
          ->onClick.AddListener([&pressed](const Arg&) { pressed.push_back("Screen/Back"); });
    }
    engine().RunFrame();
    Key(KeyCode::Escape);
    EXPECT_EQ(pressed,
              c.expected[0] ? std::vector<std::string>{c.expected} : std::vector<std::string>{})
        << c.name << (c.screenBack ? " with a screen Back" : "");
    // Window and Back are removed within the round, while the list their listeners point to still
    // exists. Left in place, they would also compete for Escape in the next case.
    Object::Destroy(window);
    if (back != nullptr) Object::Destroy(*back);
    engine().RunFrame();
  }
}

// One editing step: text typed, or a key with its modifiers.
struct Edit {
  std::string typed;
  KeyCode key = KeyCode::None;
  bool shift = false;
  bool ctrl = false;
};
Edit T(std::string s) {
  return {std::move(s)};
}
// The modifiers come in the order shift, ctrl, so K(KeyCode::A, false, true) is Ctrl+A and
// K(KeyCode::Home, true) selects back to the start.
Edit K(KeyCode k, bool shift = false, bool ctrl = false) {
  return {"", k, shift, ctrl};
}

TEST_F(KeyboardTest, AFieldEditsAtItsCaretWithSelectionAndClipboard) {
  // Each case starts in an empty field and gives the expected text and caret. In
  // ShiftSelectsAndTypingReplaces the caret goes from 11 back to 8 and selects "rld"; "ms" takes
  // its place and leaves the caret at 10. In LeftCollapsesASelection, Left after Ctrl+A puts the
  // caret at the start, so "_" lands before "abcd". In the IntegerNumber case a minus is accepted
  // at the start, but the one inside "1-2" is dropped, so "-5" becomes "-512".
  const struct {
    const char* name;
    ContentType type;
    std::vector<Edit> edits;
    std::string text;
    int caret;
  } cases[] = {
      {"InsertAtTheCaret",
       ContentType::Standard,
       {T("hello"), K(KeyCode::Left), K(KeyCode::Left), T("X")},
       "helXlo",
       4},
      {"HomeAndDelete",
       ContentType::Standard,
       {T("hello"), K(KeyCode::Home), K(KeyCode::Delete)},
       "ello",
       0},
      {"BackspaceRemovesAWholeCharacter",
       ContentType::Standard,
       {T("caf\xc3\xa9!"), K(KeyCode::Left), K(KeyCode::Backspace)},
       "caf!",
       3},
      {"ShiftSelectsAndTypingReplaces",
       ContentType::Standard,
       {T("hello world"), K(KeyCode::Left, true), K(KeyCode::Left, true), K(KeyCode::Left, true),
        T("ms")},
       "hello woms",
       10},
      {"ShiftHomeThenDelete",
       ContentType::Standard,
       {T("abc"), K(KeyCode::Left), K(KeyCode::Home, true), K(KeyCode::Delete)},
       "c",
       0},
      {"LeftCollapsesASelection",
       ContentType::Standard,
       {T("abcd"), K(KeyCode::A, false, true), K(KeyCode::Left), T("_")},
       "_abcd",
       1},
      {"SelectAllAndBackspace",
       ContentType::Standard,
       {T("abc"), K(KeyCode::A, false, true), K(KeyCode::Backspace)},
       "",
       0},
      {"CopyAndPaste",
       ContentType::Standard,
       {T("ab"), K(KeyCode::A, false, true), K(KeyCode::C, false, true), K(KeyCode::End),
        K(KeyCode::V, false, true)},
       "abab",
       4},
      {"CutAndPasteAtTheStart",
       ContentType::Standard,
       {T("abcd"), K(KeyCode::Left, true), K(KeyCode::Left, true), K(KeyCode::X, false, true),
        K(KeyCode::Home), K(KeyCode::V, false, true)},
       "cdab",
       2},
      {"APasswordIsNeverCopied",
       ContentType::Password,
       {T("secret"), K(KeyCode::A, false, true), K(KeyCode::C, false, true), K(KeyCode::End),
        K(KeyCode::V, false, true)},
       "secretclip",
       10},
      {"PastedTextIsFiltered",
       ContentType::IntegerNumber,
       {T("5"), K(KeyCode::Home), T("-"), K(KeyCode::End), T("1-2")},
       "-512",
       4},
  };
  for (const auto& c : cases) {
    // The clipboard outlasts a case, so it is set anew each time. The password case depends on it:
    // Ctrl+C must leave "clip" in place, and the paste then gives "secretclip".
    Input::SetClipboardText("clip");
    InputField& field = MakeField("Field", canvas, {0, 0});
    field.contentType = c.type;
    engine().RunFrame();
    // Editing needs the focus, which the click on the field's middle gives; the field is still
    // empty, so the caret can only be at 0.
    Click(At({0, 0}));
    ASSERT_TRUE(field.isFocused()) << c.name;
    for (const Edit& e : c.edits) {
      // Runs a frame after each edit, so a key works on the text and caret the edit before it left
      // behind.
      if (!e.typed.empty()) Input::QueueText(e.typed);
      if (e.key != KeyCode::None) Input::QueueKey(e.key, e.shift, e.ctrl);
      engine().RunFrame();
    }
    EXPECT_EQ(field.text, c.text) << c.name;
    EXPECT_EQ(field.caretPosition(), c.caret) << c.name;
    Object::Destroy(field.gameObject());
    engine().RunFrame();
  }
}

TEST_F(KeyboardTest, ALongLineScrollsToKeepTheCaretInViewInsteadOfWrapping) {
  InputField& field = MakeField("Field", canvas, {0, 0}, {160, 40});
  Text* label = field.textComponent.get();
  ASSERT_NE(label, nullptr);
  engine().RunFrame();
  Click(At({0, 0}));
  Type("the quick brown fox jumps over the lazy dog");
  // Reads the label afresh on each call and drops the caret mark, which is there or not depending
  // on the moment of the blink. What remains is the part of the line now on display.
  const auto shown = [&] {
    std::string t = label->text;
    std::erase(t, '|');  // the caret blinks
    return t;
  };
  EXPECT_EQ(label->horizontalOverflow, HorizontalWrapMode::Overflow);
  EXPECT_TRUE(shown().ends_with("lazy dog")) << shown();
  EXPECT_FALSE(shown().starts_with("the quick")) << shown();
  // The label holds just the visible part of the line, while the field keeps the full text.
  EXPECT_LT(shown().size(), field.text.size());
  // The caret jumps to the start and the visible part follows it, so now the end of the line is
  // cut off instead.
  Key(KeyCode::Home);
  EXPECT_TRUE(shown().starts_with("the quick")) << shown();
  EXPECT_FALSE(shown().ends_with("lazy dog")) << shown();
  // The shown part fits the field on one line.
  auto& rt = static_cast<RectTransform&>(label->gameObject().transform());
  const auto& layout = label->Layout(UiSystem::Get().fonts(), UiSystem::ScreenRect(rt).width,
                                     UiSystem::ScreenRect(rt).height, 1);
  EXPECT_EQ(layout.lineCount, 1);
  // Allows one pixel of slack over the width of the label's rectangle.
  EXPECT_LE(layout.usedWidth, UiSystem::ScreenRect(rt).width + 1);
}

TEST_F(KeyboardTest, ASelectionIsShownInColourAndTheTypedMarkupStaysLiteral) {
  InputField& field = MakeField("Field", canvas, {0, 0});
  engine().RunFrame();
  Click(At({0, 0}));
  Type("<b>bold");
  Key(KeyCode::A, false, true);
  Text* label = field.textComponent.get();
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(label->supportRichText);
  // The label has rich text switched on to colour the selection, so the typed "<b>" has to be
  // written in a way that is not read as a tag. Stripping the real markup must give back exactly
  // what was typed.
  EXPECT_EQ(StripMarkup(label->text), "<b>bold");
  EXPECT_NE(label->text.find("<color="), std::string::npos) << label->text;
}

TEST_F(KeyboardTest, AButtonIsTintedWhileHoveredAndWhilePressed) {
  Button& button = MakeButton("Ok", canvas, {0, 0});
  auto* image = button.gameObject().GetComponent<Image>();
  ASSERT_NE(image, nullptr);
  engine().RunFrame();
  EXPECT_EQ(image->stateTint, button.normalColor);
  Input::QueuePointerMove(At({0, 0}));
  engine().RunFrame();
  EXPECT_EQ(image->stateTint, button.highlightedColor);
  Input::QueuePointerButton(0, true);
  engine().RunFrame();
  EXPECT_EQ(image->stateTint, button.pressedColor);
  // Release and move fall in the same frame, and after it neither the pressed nor the highlighted
  // tint may remain.
  Input::QueuePointerButton(0, false);
  Input::QueuePointerMove(At({400, 0}));
  engine().RunFrame();
  EXPECT_EQ(image->stateTint, button.normalColor);
  // The pointer goes back over the button, so this also shows that the disabled tint wins over the
  // hover tint.
  button.interactable = false;
  Input::QueuePointerMove(At({0, 0}));
  engine().RunFrame();
  EXPECT_EQ(image->stateTint, button.disabledColor);
}

TEST_F(KeyboardTest, TheWheelScrollsTheViewUnderThePointerWithinItsBounds) {
  GameObject& view = MakeImage("View", canvas, {0, 0}, {300, 200});
  auto& scroll = view.AddComponent<ScrollRect>();
  GameObject& viewport = MakeRect("Viewport", view, {0, 0}, {300, 200});
  // The content is 600 high and centred at -200, so its upper edge is at 100, level with the upper
  // edge of the 200 high viewport. The list therefore starts scrolled fully to its top.
  GameObject& content = MakeRect("Content", viewport, {0, -200}, {300, 600});
  auto& contentRect = static_cast<RectTransform&>(content.transform());
  // The row's centre is at -200 + 250 = 50 in the view, which is where the pointer is placed
  // below.
  MakeButton("Row", content, {0, 250});  // the wheel over a row still scrolls its view
  scroll.viewport = static_cast<RectTransform*>(&viewport.transform());
  scroll.content = &contentRect;
  scroll.horizontal = false;
  engine().RunFrame();
  const float top = contentRect.anchoredPosition().y;

  Input::QueuePointerMove(At({0, 50}));
  Input::QueueScroll({0, -2});  // towards the player: further down the list
  engine().RunFrame();
  // Scrolling down the list raises the content. It can rise by 600 - 200 = 400 in total, so two
  // notches must stay below that for the exact comparison to hold.
  EXPECT_FLOAT_EQ(contentRect.anchoredPosition().y, top + 2 * scroll.scrollSensitivity);
  Input::QueueScroll({0, 50});
  engine().RunFrame();
  EXPECT_FLOAT_EQ(contentRect.anchoredPosition().y, top) << "not past the top";

  // The view reaches 150 to each side, so 500 is well outside it. The list is at its top and has
  // room to move down, so a wheel event that wrongly reached it would show.
  Input::QueuePointerMove(At({500, 0}));  // beside the view
  Input::QueueScroll({0, -2});
  engine().RunFrame();
  EXPECT_FLOAT_EQ(contentRect.anchoredPosition().y, top);
}

}  // namespace
}  // namespace engine::ui::test
