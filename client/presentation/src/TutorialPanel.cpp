/*
 * Shows the tutorial tips of one screen page by page and remembers which screens were seen. SetUp
 * takes a screen name, translates its pages from a fixed table into Tips, resets to the first page
 * and sets the arrow buttons; PressNext then moves through Tips. Enabling and disabling the panel
 * both write the seen mark that Tutorial::CanOpen reads, so a marked screen does not open its tips
 * again by itself.
 */
#include "client/presentation/TutorialPanel.h"

#include <map>

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/storage/PlayerPrefs.h"
#include "services/Translation.h"

namespace velmora {
namespace {

using Pages = std::vector<TutorialPanel::PageKeys>;

// Keys are the screen names passed to PagesOf; a screen without an entry gets no tutorial. The
// std::less<> comparator lets find take a string_view without building a string. The table is
// static, so the pointers PagesOf returns stay valid.
const std::map<std::string, Pages, std::less<>>& Table() {
  static const std::map<std::string, Pages, std::less<>> table = {
      {"World",
       {{"TUTORIAL/TITLE/WORLD/Page_1", "TUTORIAL/BODY/WORLD/Page_1"},
        {"TUTORIAL/TITLE/WORLD/Page_2", "TUTORIAL/BODY/WORLD/Page_2"},
        {"TUTORIAL/TITLE/WORLD/Page_3", "TUTORIAL/BODY/WORLD/Page_3"}}},
      {"Vendor",
       {{"TUTORIAL/TITLE/SHOP/Page_1", "TUTORIAL/BODY/SHOP/Page_1"},
        {"TUTORIAL/TITLE/SHOP/Page_2", "TUTORIAL/BODY/SHOP/Page_2"},
        {"TUTORIAL/TITLE/SHOP/Page_3", "TUTORIAL/BODY/SHOP/Page_3"}}},
      {"Inventory", {{"TUTORIAL/TITLE/INVENTORY/Page_1", "TUTORIAL/BODY/INVENTORY/Page_1"}}},
      {"Character",
       {{"TUTORIAL/TITLE/PlayerWindow/Page_1", "TUTORIAL/BODY/PlayerWindow/Page_1"},
        {"TUTORIAL/TITLE/PlayerWindow/Page_2", "TUTORIAL/BODY/PlayerWindow/Page_2"}}},
      {"Skills",
       {{"TUTORIAL/TITLE/Skills/Page_1", "TUTORIAL/BODY/Skills/Page_1"},
        {"TUTORIAL/TITLE/Skills/Page_2", "TUTORIAL/BODY/Skills/Page_2"}}},
      {"Battle",
       {{"TUTORIAL/TITLE/Battle/Page_1", "TUTORIAL/BODY/Battle/Page_1"},
        {"TUTORIAL/TITLE/Battle/Page_2", "TUTORIAL/BODY/Battle/Page_2"},
        {"TUTORIAL/TITLE/Battle/Page_3", "TUTORIAL/BODY/Battle/Page_3"}}},
  };
  return table;
}

void Show(const engine::Ref<engine::GameObject>& button, bool shown) {
  if (engine::GameObject* b = button.get()) b->SetActive(shown);
}

}  // namespace

const std::vector<TutorialPanel::PageKeys>* TutorialPanel::PagesOf(std::string_view sceneName) {
  const auto& table = Table();
  const auto found = table.find(sceneName);
  return found == table.end() ? nullptr : &found->second;
}

void TutorialPanel::SetUp(const std::string& name) {
  sceneName = name;
  // SetTips must run before the next two steps, because it refills Tips and sets currentIndex back
  // to 0, and both depend on those values.
  SetTips(name);
  ShowButtons();
  if (currentIndex < static_cast<int>(Tips.size())) SetText(currentIndex);
}

void TutorialPanel::SetTips(const std::string& name) {
  // Cleared before the lookup, so an unknown name leaves no pages from the previous screen.
  Tips.clear();
  currentIndex = 0;
  const auto* pages = PagesOf(name);
  if (pages == nullptr) return;
  for (const PageKeys& page : *pages)
    Tips.emplace_back(services::Translation::Translate(page.title),
                      services::Translation::Translate(page.body));
}

void TutorialPanel::SetText(int index) {
  if (index < 0 || index >= static_cast<int>(Tips.size())) return;
  if (auto* title = Title.get()) title->text = Tips[index].first;
  if (auto* body = Body.get()) body->text = Tips[index].second;
}

void TutorialPanel::PressNext(bool next) {
  // With no tips last is -1 and currentIndex is 0, so both directions return at the check below.
  const int last = static_cast<int>(Tips.size()) - 1;
  // The buttons are hidden at the ends; a call past them (a stray binding) stays on the page.
  if ((next && currentIndex >= last) || (!next && currentIndex <= 0)) return;
  currentIndex += next ? 1 : -1;
  ShowButtons();
  engine::log::Info("Tutorial page {}", currentIndex);
  if (currentIndex <= last) SetText(currentIndex);
}

void TutorialPanel::ShowButtons() {
  const int pages = static_cast<int>(Tips.size());
  // With three pages, the first shows only Next, the second both buttons and the third only Prev.
  // A single page shows neither.
  Show(PrevButton, pages > 1 && currentIndex != 0);
  Show(NextButton, pages > 0 && currentIndex + 1 != pages);
}

void TutorialPanel::Save() {
  if (sceneName.empty()) return;  // not set up yet: there is no screen to mark
  // Tutorial::CanOpen builds the same key, for example "Tutorial_World", and refuses to open when
  // it holds 1. Change both together.
  engine::PlayerPrefs::SetInt("Tutorial_" + sceneName, 1);
}

void TutorialPanel::Close() {
  gameObject().SetActive(false);
}

void TutorialPanel::OnEnable() {
  // Tutorial::ShowPanel activates the panel before calling SetUp, so on the first showing
  // sceneName may still be empty and nothing is marked here. The mark for the new screen is then
  // written by OnDisable.
  Save();
}

void TutorialPanel::OnDisable() {
  Save();
}

void TutorialPanel::Reflect(engine::TypeBuilder& t) {
  t.Field("sceneName", &TutorialPanel::sceneName)
      .Field("Title", &TutorialPanel::Title)
      .Field("Body", &TutorialPanel::Body)
      .Field("NextButton", &TutorialPanel::NextButton)
      .Field("PrevButton", &TutorialPanel::PrevButton)
      .Field("currentIndex", &TutorialPanel::currentIndex);
  t.Method("SetUp", &TutorialPanel::SetUp)
      .Method("SetText", &TutorialPanel::SetText)
      .Method("PressNext", &TutorialPanel::PressNext)
      .Method("Save", &TutorialPanel::Save)
      .Method("Close", &TutorialPanel::Close);
}

}  // namespace velmora
