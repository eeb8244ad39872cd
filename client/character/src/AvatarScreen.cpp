/*
 * Runs the two ways of choosing a look. In the portrait grid, AvatarManager makes numbered buttons
 * and SetAvatar sends the pressed number over the socket. In the skin carousel, SnapScrollScript
 * fetches the owned ids and then the catalogue, makes a page for each entry and hands it to an
 * AvatarPanel, which offers buying or applying through the API. Both read the shared hero record,
 * and the panels use CheckReq to decide whether the hero may wear a look.
 */
#include "client/character/AvatarScreen.h"

#include <algorithm>

#include "client/character/AvatarResource.h"
#include "client/character/Characteristics.h"
#include "client/character/SkillTexts.h"
#include "client/core/MainController.h"
#include "client/core/SysMsg.h"
#include "client/net/APIManager.h"
#include "client/net/WebsoketManager.h"
#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Registry.h"
#include "engine/ui/Button.h"

namespace velmora {
namespace {

const engine::Color kRed{0.85f, 0.2f, 0.15f, 1};
const engine::Color kWhite = engine::Color::white();

void SetText(const engine::Ref<engine::ui::Text>& label, const std::string& text) {
  if (engine::ui::Text* t = label.get()) t->text = text;
}

void SetShown(const engine::Ref<engine::GameObject>& o, bool shown) {
  // SetActive is called on a real change alone, since AvatarPanel::Update comes through here every
  // frame.
  if (engine::GameObject* g = o.get(); g && g->activeSelf() != shown) g->SetActive(shown);
}

bool Shown(const engine::Ref<engine::GameObject>& o) {
  const engine::GameObject* g = o.get();
  return g && g->activeSelf();
}

// A requirement label and its caption (the label's parent's other text), red or white.
void Mark(const engine::Ref<engine::ui::Text>& label, bool red) {
  engine::ui::Text* t = label.get();
  if (!t) return;
  t->color = red ? kRed : kWhite;
  // The caption is found as a sibling: the Text components on the parent's direct children take
  // the same colour as the value.
  if (engine::Transform* row = t->transform().parent())
    for (engine::GameObject* child : row->children())
      if (auto* caption = child ? child->GetComponent<engine::ui::Text>() : nullptr)
        if (caption != t) caption->color = red ? kRed : kWhite;
}

}  // namespace

// True when the hero meets the level, the six stats and the branch of a look; false without a
// hero. A stat missing from the hero record does not block the look, and branch 0 admits every
// hero. For example, a look needing strength 20 refuses a hero with 15 but passes one whose
// strength is absent.
bool CheckReq(const Avatar& a, const VelmoraCharacter* hero) {
  if (!hero || hero->lvl < a.req_lvl) return false;
  const std::pair<const std::optional<std::int32_t>*, int> stats[] = {
      {&hero->Strength, a.req_strength},   {&hero->Agility, a.req_agility},
      {&hero->Intuition, a.req_intuition}, {&hero->Wisdom, a.req_wisdom},
      {&hero->Vitality, a.req_vitality},   {&hero->Intelligence, a.req_intelligence}};
  for (const auto& [have, need] : stats)
    if (*have && **have < need) return false;
  return a.req_branch == 0 || a.req_branch == hero->skillsBranch;
}

// ---- AvatarManager ----

void AvatarManager::Reflect(engine::TypeBuilder& t) {
  // The key of lockImage contains the Cyrillic letter U+0441 where a Latin "c" is expected.
  // Retyping it in Latin letters would register a different key.
  t.Field("avatarsWindows", &AvatarManager::avatarsWindows)
      .Field("content", &AvatarManager::content)
      .Field("curentAvatar", &AvatarManager::curentAvatar)
      .Field("avatarButton", &AvatarManager::avatarButton)
      .Field("lo\u0441kImage", &AvatarManager::lockImage)
      .Field("avatrascout", &AvatarManager::avatrascout);
  t.Method("OnOffAvatarsWindows", &AvatarManager::OnOffAvatarsWindows)
      .Method("UpdateAvatar", &AvatarManager::UpdateAvatar);
}

void AvatarManager::Start() {
  if (WebsoketManager* ws = WebsoketManager::Find())
    ws->events.avatarChanged.Connect(*this, [this] { UpdateAvatar(); });
  engine::GameObject* grid = content.get();
  engine::GameObject* templ = avatarButton.get();
  if (!grid || !templ) return;
  const auto& hero = MainController::character;
  // With no hero yet the level counts as 0, which locks every portrait. The locks are set in this
  // one pass, from the level at the time of Start.
  const int level = hero ? hero->lvl : 0;
  // The bound is exclusive: an avatrascout of 21 makes portraits 1 to 20. At level 5, portraits 1
  // to 5 can be pressed and the rest show the lock picture.
  for (int i = 1; i < avatrascout; ++i) {
    engine::GameObject& copy = engine::Instantiate(*templ, &grid->transform());
    // The name carries the avatar id: SetAvatar::setAvatar reads the number back from it, so
    // renaming the copies would break the choice.
    copy.SetName(std::to_string(i));
    copy.transform().SetLocalScale({1, 1, 0});
    copy.SetActive(true);
    const bool locked = i > level;
    if (auto* image = copy.GetComponentInChildren<engine::ui::Image>())
      if (auto sprite = locked ? lockImage : AvatarResource::Portrait(i)) image->sprite = sprite;
    if (auto* button = copy.GetComponent<engine::ui::Button>()) button->interactable = !locked;
  }
}

void AvatarManager::Update() {
  const auto& hero = MainController::character;
  // shown_ holds the id last handled, so the portrait is looked up when the hero's avatar changes
  // and not every frame.
  if (!hero || hero->avatarId == shown_) return;
  shown_ = hero->avatarId;
  if (engine::ui::Image* image = curentAvatar.get())
    if (auto sprite = AvatarResource::Portrait(shown_)) image->sprite = sprite;
}

void AvatarManager::OnOffAvatarsWindows() {
  if (engine::GameObject* w = avatarsWindows.get()) w->SetActive(!w->activeSelf());
}

// ---- SetAvatar ----

void SetAvatar::Reflect(engine::TypeBuilder& t) {
  t.Method("setAvatar", &SetAvatar::setAvatar);
}

void SetAvatar::setAvatar() {
  int id = 0;
  try {
    // stoi throws both for a name without a leading number and for a number too large for an int;
    // either way nothing is sent and the window stays open.
    id = std::stoi(gameObject().name());
  } catch (const std::exception&) {
    return;  // not a numbered portrait
  }
  VelmoraMessage m;
  m.command = Command::UPDATE;
  m.code = Code::UPDATE_AVATAR;
  // The message carries a new character record in which this code sets just avatarId; it is not a
  // copy of the hero.
  m.character = std::make_shared<VelmoraCharacter>();
  m.character->avatarId = id;
  if (WebsoketManager* ws = WebsoketManager::Find()) ws->SendVelmoraMessage(m);
  engine::Transform* window = &transform();
  // Three steps up from the portrait is the object to close, so the button's depth in the
  // hierarchy matters. With fewer ancestors window ends as null and nothing is hidden. The closing
  // does not wait for an answer.
  for (int i = 0; i < 3 && window; ++i) window = window->parent();
  if (window) window->gameObject().SetActive(false);
}

// ---- AvatarPanel ----

void AvatarPanel::Reflect(engine::TypeBuilder& t) {
  t.Field("AvatarName", &AvatarPanel::AvatarName)
      .Field("AvatarSprite", &AvatarPanel::AvatarSprite)
      .Field("skinClass", &AvatarPanel::skinClass)
      .Field("lvl", &AvatarPanel::lvl)
      .Field("req_strength", &AvatarPanel::req_strength)
      .Field("req_agility", &AvatarPanel::req_agility)
      .Field("req_intuition", &AvatarPanel::req_intuition)
      .Field("req_wisdom", &AvatarPanel::req_wisdom)
      .Field("req_vitality", &AvatarPanel::req_vitality)
      .Field("req_intelligence", &AvatarPanel::req_intelligence)
      .Field("ApplayButton", &AvatarPanel::ApplayButton)
      .Field("BuyAvatarButton", &AvatarPanel::BuyAvatarButton)
      .Field("AvatarPrice", &AvatarPanel::AvatarPrice)
      .Field("SystemMsgWindow", &AvatarPanel::SystemMsgWindow)
      .Field("GoldIcon", &AvatarPanel::GoldIcon)
      .Field("CrystalIcon", &AvatarPanel::CrystalIcon)
      .Field("Close", &AvatarPanel::Close);
  t.Method("Applay", &AvatarPanel::Applay).Method("BuyAvatar", &AvatarPanel::BuyAvatar);
}

// Fills the page and picks at most one button. A look that is not owned and has a price above 0
// gets the buy button; a price of 0 counts as available. Otherwise the apply button appears if the
// hero meets the requirements and does not already wear the look. A null record is stored too,
// which makes Update, BuyAvatar and Applay do nothing.
void AvatarPanel::Show(const Ptr<velmora::Avatar>& a, bool owned) {
  avatar = a;
  if (!a) return;
  SetText(AvatarName, a->name.value_or(""));
  if (engine::ui::Image* figure = AvatarSprite.get())
    if (auto sprite = engine::assets::Resources::LoadSprite("Skins/" + std::to_string(a->skinId)))
      figure->sprite = sprite;
  SetAvatarInfo(*a);
  SetShown(ApplayButton, false);
  SetShown(BuyAvatarButton, false);
  const auto& hero = MainController::character;
  if (!owned && a->price > 0) {
    SetShown(BuyAvatarButton, true);
    SetText(AvatarPrice, std::to_string(a->price));
    const bool crystal = a->currencyType == CurrencyType::CRYSTAL;
    SetShown(CrystalIcon, crystal);
    SetShown(GoldIcon, !crystal);
  } else if (hero && CheckReq(*a, hero.get()) && a->skinId != hero->avatarId) {
    SetShown(ApplayButton, true);
  }
}

void AvatarPanel::SetAvatarInfo(const velmora::Avatar& a) {
  const auto& hero = MainController::character;
  SetText(lvl, std::to_string(a.req_lvl));
  // Red means a known shortfall: with no hero the level stays white, and so do the stats below.
  Mark(lvl, hero && hero->lvl < a.req_lvl);
  const std::pair<const engine::Ref<engine::ui::Text>*, int> reqs[] = {
      {&req_strength, a.req_strength},   {&req_agility, a.req_agility},
      {&req_intuition, a.req_intuition}, {&req_wisdom, a.req_wisdom},
      {&req_vitality, a.req_vitality},   {&req_intelligence, a.req_intelligence}};
  const std::optional<std::int32_t> none;
  // Runs parallel to reqs and has to keep the same order, as the loop pairs the two by index.
  // Without a hero each entry points at the empty value, which is never marked red.
  const std::optional<std::int32_t>* have[] = {
      hero ? &hero->Strength : &none,  hero ? &hero->Agility : &none,
      hero ? &hero->Intuition : &none, hero ? &hero->Wisdom : &none,
      hero ? &hero->Vitality : &none,  hero ? &hero->Intelligence : &none};
  for (std::size_t i = 0; i < 6; ++i) {
    SetText(*reqs[i].first, std::to_string(reqs[i].second));
    Mark(*reqs[i].first, *have[i] && **have[i] < reqs[i].second);
  }
  if (const auto name = BranchName(a.req_branch)) SetText(skinClass, *name);
  // Unlike the level and stats, a required branch is red without a hero as well.
  if (engine::ui::Text* t = skinClass.get())
    t->color = a.req_branch != 0 && (!hero || a.req_branch != hero->skillsBranch) ? kRed : kWhite;
}

void AvatarPanel::ResetColor() {
  for (const auto* l : {&lvl, &req_strength, &req_agility, &req_intuition, &req_wisdom,
                        &req_vitality, &req_intelligence})
    Mark(*l, false);
  if (engine::ui::Text* t = skinClass.get()) t->color = kWhite;
}

void AvatarPanel::Update() {
  const auto& hero = MainController::character;
  if (!avatar || !hero) return;
  // Follows the hero record while the page is open: the apply button goes once the look is worn,
  // and appears when, say, a new level meets the requirements. A visible buy button holds it back,
  // so an unpaid look cannot be applied from here.
  if (Shown(ApplayButton)) {
    if (avatar->skinId == hero->avatarId) SetShown(ApplayButton, false);
  } else if (!Shown(BuyAvatarButton) && avatar->skinId != hero->avatarId &&
             CheckReq(*avatar, hero.get())) {
    SetShown(ApplayButton, true);
  }
}

void AvatarPanel::OnDisable() {
  ResetColor();
  // Update brings the button back after the page is enabled again, if the look still qualifies.
  SetShown(ApplayButton, false);
}

void AvatarPanel::Say(const char* text) {
  if (SystemMessage* m = SystemMsgWindow.get()) {
    m->gameObject().SetActive(true);
    m->ShowMessage(text);
  }
}

void AvatarPanel::BuyAvatar() {
  const auto& hero = MainController::character;
  if (!avatar || !hero) return;
  const bool gold = avatar->currencyType == CurrencyType::GOLD;
  const bool crystal = avatar->currencyType == CurrencyType::CRYSTAL;
  // The balance is tested before any request is made, and a price equal to the balance passes. A
  // currency other than gold or crystals is refused as well.
  if ((!gold && !crystal) || (gold && hero->goldCount < avatar->price) ||
      (crystal && hero->crystals < avatar->price)) {
    Say(gold ? SysMsg::NOT_ENOUGH_GOLD : SysMsg::NOT_ENOUGH_CRYSTALS);
    return;
  }
  APIManager* api = APIManager::Find();
  if (!api) return;
  StartCoroutine(api->BuyAvatar(
      [this](bool ok) {
        if (!ok) return;
        // Hiding the buy button also lets Update offer the look later, if the requirements are not
        // met at the moment of purchase.
        SetShown(BuyAvatarButton, false);
        if (avatar && CheckReq(*avatar, MainController::character.get()))
          SetShown(ApplayButton, true);
      },
      avatar->id));
}

void AvatarPanel::Applay() {
  APIManager* api = APIManager::Find();
  if (!avatar || !api) return;
  // The id is copied because the answer comes later, when the panel's avatar may have been
  // cleared; the copy then stands in for the skin id.
  const int id = avatar->id;
  StartCoroutine(api->UpdateAvatar(
      [this, id](bool ok) {
        if (!ok) return;
        SetShown(ApplayButton, false);
        if (auto* sheet = engine::GameObject::FindObjectOfType<Characteristics>())
          sheet->UpdateSkin(avatar ? avatar->skinId : id);
        // The window is closed by invoking its close button's click, so whatever is bound to that
        // button runs just as for a press.
        if (engine::GameObject* close = Close.get())
          if (auto* button = close->GetComponent<engine::ui::Button>()) button->onClick.Invoke();
      },
      id));
}

// ---- SnapScrollScript ----

void SnapScrollScript::Reflect(engine::TypeBuilder& t) {
  // The base fields, such as page and scrollRect, have to be registered here too, or they could
  // not be set for this component.
  SnapScroollBase::Reflect(t);
  t.Field("SystemMsgWindow", &SnapScrollScript::SystemMsgWindow)
      .Field("Close", &SnapScrollScript::Close);
}

// Replaces the base Start without calling it, as the number of pages is known once the catalogue
// has arrived.
void SnapScrollScript::Start() {
  APIManager* api = APIManager::Find();
  if (!api) return;
  // The requests run one after the other because SetUpAvatars needs the owned ids to choose each
  // page's button. A null list counts as owning nothing.
  StartCoroutine(api->GetAvailableAvatars([this](const List<std::int32_t>& owned) {
    availableAvatars = owned ? *owned : std::vector<std::int32_t>{};
    if (APIManager* again = APIManager::Find())
      StartCoroutine(again->GetAllAvatar(
          [this](const List<Ptr<velmora::Avatar>>& all) { SetUpAvatars(all); }));
  }));
}

void SnapScrollScript::SetUpAvatars(const List<Ptr<velmora::Avatar>>& avatars) {
  // Leaving here skips Loaded, so without a catalogue or a template the carousel is not started.
  if (!avatars || !page) return;
  panCount = static_cast<int>(avatars->size());
  for (int i = 0; i < panCount; ++i) {
    const auto& a = (*avatars)[static_cast<std::size_t>(i)];
    // A null entry still gets a page, named by its index, so the page count stays equal to
    // panCount.
    engine::GameObject* made = AddPage("Skin_" + std::to_string(a ? a->id : i));
    auto* p = made ? made->GetComponent<AvatarPanel>() : nullptr;
    if (!p) continue;
    // The message window and close button are handed over before Show, since the copies share the
    // carousel's own.
    p->SystemMsgWindow = SystemMsgWindow;
    p->Close = Close;
    const bool owned = a && std::find(availableAvatars.begin(), availableAvatars.end(), a->id) !=
                                availableAvatars.end();
    p->Show(a, owned);
  }
  // Comes last, so that the carousel starts moving with all its pages in place.
  Loaded();
}

}  // namespace velmora
