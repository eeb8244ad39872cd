/*
 * Fills the battle result, team and arena screens from the shared MainController state and from
 * server replies. Each widget holds references to scene objects, registered by name in its
 * Reflect, and copies a template object under a content object for each row or tile it shows. The
 * small helpers skip a reference that resolves to nothing, so a partly wired screen still shows
 * the rest. Result and team rows are read from MainController::battle, while arena registration
 * and the rating list go through APIManager coroutines whose callbacks write to the widgets. Drop
 * tiles are pushed in by a caller through the setters.
 */
#include "client/battle/BattleFlowWidgets.h"

#include <algorithm>

#include "base/CrashLog.h"
#include "client/core/MainController.h"
#include "client/core/SysMsg.h"
#include "client/core/SystemMessage.h"
#include "client/inventory/DropItem.h"
#include "client/net/APIManager.h"
#include "client/presentation/AssetsStorage.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneManager.h"
#include "engine/log/Log.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/ui/Image.h"
#include "services/Advertising.h"

namespace velmora {

using engine::GameObject;

namespace {

// Does nothing when the reference is unset, so callers can pass optional scene objects without a
// check of their own.
void Show(const ObjectRef& o, bool on) {
  if (GameObject* g = o.get()) g->SetActive(on);
}

void Say(const TextRef& t, const std::string& text) {
  if (auto* w = t.get()) w->text = text;
}

// A portrait filling its holder, at the holder's origin.
void Portrait(const ObjectRef& holder, int avatarId) {
  // The portrait is added as a child and any earlier one stays, so calling this twice on the same
  // holder stacks two portraits. Callers that refresh must guard against that, as
  // PlayerInfo::SetUp does.
  GameObject* h = holder.get();
  if (h == nullptr) return;
  if (GameObject* a = AssetsStorage::GetAvatar(std::to_string(avatarId), &h->transform()))
    a->transform().SetLocalPosition({0, 0, 0});
}

void Clear(GameObject* content) {
  if (content == nullptr) return;
  for (GameObject* child : content->childObjects()) engine::Object::Destroy(child);
}

}  // namespace

// Branches count from 1, so branch 1 gives names[0], "Knight", and branch 8 gives names[7], "Frost
// Mage". Anything else, including 0, returns null, which callers must test before building a
// string from it.
const char* ClassName(int branch) {
  static const char* const names[] = {"Knight",    "Warrior",   "Rogue",       "Archer",
                                      "Gladiator", "Fire Mage", "Necromancer", "Frost Mage"};
  return branch >= 1 && branch <= 8 ? names[branch - 1] : nullptr;
}

// ---- DropScript ----

void DropScript::Reflect(engine::TypeBuilder& t) {
  // The quoted names are the keys the members are registered under. They are independent of the
  // C++ identifiers, so a rename in code leaves the key alone, while editing the string changes
  // it.
  t.Field("Win", &DropScript::Win)
      .Field("GoldDrop", &DropScript::GoldDrop)
      .Field("PlayerDamage", &DropScript::PlayerDamage)
      .Field("PlayerExp", &DropScript::PlayerExp)
      .Field("DropItemsContent", &DropScript::DropItemsContent)
      .Field("DropItemTemplate", &DropScript::DropItemTemplate)
      .Field("DropConsumablesTemplate", &DropScript::DropConsumablesTemplate)
      .Field("ItemIfoWindow", &DropScript::ItemIfoWindow)
      .Field("AdButton", &DropScript::AdButton)
      .Field("fireworkList", &DropScript::fireworkList);
  t.Method("WatchVideo", &DropScript::WatchVideo).Method("SetShownTrue", &DropScript::SetShownTrue);
}

// Shared by both kinds of drop. Returns the new tile so that the caller can fill its own
// component, or null when the template or DropItemsContent is not set.
GameObject* DropScript::Tile(const ObjectRef& templ, const std::string& name,
                             const std::string& picture, const std::string& caption) {
  GameObject* t = templ.get();
  GameObject* content = DropItemsContent.get();
  if (t == nullptr || content == nullptr) return nullptr;
  GameObject& tile = engine::Instantiate(*t, &content->transform());
  // The copy is switched on explicitly, so the template itself can stay inactive in the scene.
  tile.SetActive(true);
  tile.SetName(name);
  // Only images on objects named exactly "Icon" take the picture; frames and backgrounds elsewhere
  // in the tile keep their own sprites.
  for (auto* image : tile.GetComponentsInChildren<engine::ui::Image>(true))
    if (image->gameObject().name() == "Icon") image->sprite = AssetsStorage::GetItemSprite(picture);
  if (auto* text = tile.GetComponentInChildren<engine::ui::Text>(true)) text->text = caption;
  return &tile;
}

void DropScript::SetGoldDrop(int goldCount) {
  if (GameObject* holder = GoldDrop.get()) {
    holder->SetActive(true);
    if (auto* t = holder->GetComponentInChildren<engine::ui::Text>(true))
      t->text = std::to_string(goldCount);
  }
}

// Tiles are appended and nothing is cleared first, so a second call adds to the tiles already
// shown. Null entries are skipped.
void DropScript::SetDropItems(const std::vector<Ptr<Item>>& itemsDrop) {
  for (const auto& item : itemsDrop) {
    if (!item) continue;
    // The count appears only above one: an item named Sword with count 3 reads "Sword x3", with
    // count 1 just "Sword".
    const std::string caption =
        item->name.value_or("") + (item->count > 1 ? " x" + std::to_string(item->count) : "");
    GameObject* tile = Tile(DropItemTemplate, std::to_string(item->id),
                            std::to_string(item->base_item_id), caption);
    if (auto* view = tile ? tile->GetComponent<DropItem>() : nullptr) {
      // The window reference is handed over before SetupItem, so it is already in place when the
      // tile sets itself up.
      view->ItemInfoWindow = ItemIfoWindow;
      view->SetupItem(item);
    }
  }
}

// Unlike items, consumables show their count even when it is 1, and the caption text comes from
// the base record's description. An entry without a base record is skipped because icon and
// caption both depend on it.
void DropScript::SetDropConsumables(const std::vector<Ptr<ConsumablesItems>>& consumablesDrop) {
  for (const auto& c : consumablesDrop) {
    if (!c || !c->consumablesBase) continue;
    GameObject* tile = Tile(
        DropConsumablesTemplate, std::to_string(c->id), std::to_string(c->consumablesBase->iconId),
        c->consumablesBase->description.value_or("") + " x" + std::to_string(c->count));
    if (auto* view = tile ? tile->GetComponent<DropConsumables>() : nullptr) view->SetUp(c);
  }
}

void DropScript::SetWinner(const std::string& winner) {
  Say(Win, winner);
}

void DropScript::RunFirework() {
  for (const auto& f : fireworkList) Show(f, true);
}

// Marks the reward as taken and hides the ad button. The flag is what makes later WatchVideo calls
// return at once, even if the button is shown again elsewhere.
void DropScript::SetShownTrue() {
  RewardShown = true;
  Show(AdButton, false);
}

void DropScript::WatchVideo() {
  if (RewardShown) return;
  // Only a completed ad sets the flag. With any other outcome the button stays visible and the
  // player can try again.
  services::Advertising::Show(services::AdKind::Rewarded, [this](services::AdOutcome o) {
    if (o == services::AdOutcome::Completed) SetShownTrue();
  });
}

// ---- the damage list ----

void BattleResultInfo::Reflect(engine::TypeBuilder& t) {
  t.Field("Avatart", &BattleResultInfo::Avatart)
      .Field("PlayerName", &BattleResultInfo::PlayerName)
      .Field("DamageText", &BattleResultInfo::DamageText);
}

void BattleResultScript::Reflect(engine::TypeBuilder& t) {
  t.Field("PlayerResultTemplate", &BattleResultScript::PlayerResultTemplate)
      .Field("FirstTeamContent", &BattleResultScript::FirstTeamContent)
      .Field("SecondTeamContent", &BattleResultScript::SecondTeamContent);
}

// Returns the player ids arranged by their damage text. A null map gives an empty list, and a
// player with no statistics or no damage counts as an empty string, which sorts ahead of any other
// text. The stable sort keeps equal entries in map order.
std::vector<std::string> BattleResultScript::Order(const Map<Ptr<BattleStatistics>>& statistics) {
  std::vector<std::pair<std::string, std::string>> rows;
  if (statistics)
    for (const auto& [id, s] : *statistics)
      rows.emplace_back(id, s ? s->damageDeal.value_or("") : "");
  std::stable_sort(rows.begin(), rows.end(),
                   [](const auto& a, const auto& b) { return a.second < b.second; });
  std::vector<std::string> out;
  for (auto& r : rows) out.push_back(std::move(r.first));
  return out;
}

void BattleResultScript::Start() {
  const auto battle = MainController::battle;
  if (!battle || !battle->roundInfo) return;
  const auto& stats = battle->roundInfo->playersBattleStatistics;
  // Order returns nothing for null statistics, so the body runs only when stats can be
  // dereferenced.
  for (const std::string& id : Order(stats)) {
    const Ptr<BattleStatistics>* s = stats->Find(id);
    const std::string damage = s && *s ? (*s)->damageDeal.value_or("") : "";
    const Ptr<VelmoraCharacter>* first = battle->firstTeam ? battle->firstTeam->Find(id) : nullptr;
    const Ptr<VelmoraCharacter>* second =
        battle->secondTeam ? battle->secondTeam->Find(id) : nullptr;
    // An entry of neither team has no member to show.
    if (first && *first) {
      InitResultButton(*first, damage, FirstTeamContent.get());
    } else if (second && *second) {
      InitResultButton(*second, damage, SecondTeamContent.get());
    }
  }
}

void BattleResultScript::InitResultButton(const Ptr<VelmoraCharacter>& member,
                                          const std::string& damage, GameObject* content) {
  GameObject* t = PlayerResultTemplate.get();
  if (t == nullptr || content == nullptr || !member) return;
  GameObject& row = engine::Instantiate(*t, &content->transform());
  row.SetActive(true);
  auto* info = row.GetComponent<BattleResultInfo>();
  if (info == nullptr) return;
  Portrait(info->Avatart, member->avatarId);
  Say(info->DamageText, damage);
  Say(info->PlayerName, member->name.value_or(""));
}

// ---- the team window ----

void PlayerInfo::Reflect(engine::TypeBuilder& t) {
  t.Field("Avatar", &PlayerInfo::Avatar)
      .Field("Health", &PlayerInfo::Health)
      .Field("Mana", &PlayerInfo::Mana)
      .Field("HealthText", &PlayerInfo::HealthText)
      .Field("ManaText", &PlayerInfo::ManaText)
      .Field("Name", &PlayerInfo::Name)
      .Field("Class", &PlayerInfo::Class)
      .Field("Level", &PlayerInfo::Level)
      .Field("Reating", &PlayerInfo::Reating);
}

// Called for a new row and again on each refresh, so it must be repeatable. The character is
// stored even when null, but in that case the texts and bars keep their last values.
void PlayerInfo::SetUp(const Ptr<VelmoraCharacter>& c) {
  Character = c;
  // The portrait is created once per row, because each Portrait call adds another child object. A
  // null character leaves the flag unset, so the first real one still gets its portrait.
  if (!avatarLoaded_ && c) {
    avatarLoaded_ = true;
    Portrait(Avatar, c->avatarId);
  }
  if (!c) return;
  Say(HealthText, std::to_string(c->HP) + " / " + std::to_string(c->maxHP));
  Say(ManaText, std::to_string(c->MP) + " / " + std::to_string(c->maxMP));
  if (auto* s = Health.get()) {
    // The maximum goes in before the value, so the value is set against the new range and not the
    // previous one.
    s->SetMaxValue(static_cast<float>(c->maxHP));
    s->SetValue(static_cast<float>(c->HP));
  }
  if (auto* s = Mana.get()) {
    s->SetMaxValue(static_cast<float>(c->maxMP));
    s->SetValue(static_cast<float>(c->MP));
  }
  Say(Name, c->name.value_or(""));
  // Zero is the "no class yet" case and shows dashes, while 1 to 8 show the class name.
  if (c->skillsBranch == 0) {
    Say(Class, "--");
  } else if (const char* name = ClassName(c->skillsBranch)) {
    Say(Class, name);
  }  // any other value leaves the class text as it was
  Say(Level, std::to_string(c->lvl));
  Say(Reating, std::to_string(c->arenaRating));
}

void TeamInfo::Reflect(engine::TypeBuilder& t) {
  t.Field("PlayerInfoPref", &TeamInfo::PlayerInfoPref)
      .Field("FirstTeamContent", &TeamInfo::FirstTeamContent)
      .Field("SecondTeamContent", &TeamInfo::SecondTeamContent);
  t.Method("Refresh", &TeamInfo::Refresh).Method("Switch", &TeamInfo::Switch);
}

// Switching the window on leads to OnEnable and so to Refresh, which brings the rows up to date
// each time it opens.
void TeamInfo::Switch() {
  gameObject().SetActive(!gameObject().activeSelf());
}

void TeamInfo::OnEnable() {
  Refresh();
}

// Works in two passes per team: rows are created only while the content object is empty, then
// every row is matched to the current battle data. Reusing rows keeps their portraits and avoids
// duplicates on repeated calls.
void TeamInfo::Refresh() {
  const auto battle = MainController::battle;
  GameObject* templ = PlayerInfoPref.get();
  if (!battle || templ == nullptr) return;
  for (const bool first : {true, false}) {
    const auto& team = first ? battle->firstTeam : battle->secondTeam;
    GameObject* content = (first ? FirstTeamContent : SecondTeamContent).get();
    if (!team || content == nullptr) continue;
    if (content->childObjects().empty())
      for (const auto& [id, member] : *team) {
        GameObject& row = engine::Instantiate(*templ, &content->transform());
        row.SetActive(true);
        if (auto* info = row.GetComponent<PlayerInfo>()) info->SetUp(member);
      }
    for (GameObject* row : content->childObjects()) {
      auto* info = row->GetComponent<PlayerInfo>();
      // A row without a PlayerInfo or a stored character has no id to look up, so it is left
      // alone.
      if (info == nullptr || !info->Character) continue;
      // The account id of the stored character is the key into the current team map. The lookup
      // swaps in the member object the battle holds now, and a row whose player is no longer found
      // keeps its last values.
      if (const auto* member = team->Find(info->Character->accountId.value_or(""));
          member && *member)
        info->SetUp(*member);
    }
  }
}

// ---- the arena ----

void ArenaController::Reflect(engine::TypeBuilder& t) {
  t.Field("SystemMSGWindow", &ArenaController::SystemMSGWindow)
      .Field("rate", &ArenaController::rate)
      .Field("League", &ArenaController::League);
  t.Method("RegOnArena", &ArenaController::RegOnArena)
      .Method("CancelReg", &ArenaController::CancelReg)
      .Method("CancelOnLeave", &ArenaController::CancelOnLeave);
}

void ArenaController::Update() {
  const auto& hero = MainController::character;
  if (hero) {
    Say(rate, std::to_string(hero->arenaRating));
    Say(League, std::string(EnumName(hero->arenaLeague)));
  }
  // While a battle is set, the active scene's name is stored on each update, so the saved value is
  // the last scene seen with a battle present.
  if (MainController::battle)
    engine::PlayerPrefs::SetString("PreviousScene", engine::SceneManager::GetActiveScene().name());
}

// Prefers the window's SystemMessage component. Without one, it activates the window and writes
// into the first text found inside, so both kinds of window work.
void ArenaController::ShowMessage(const std::string& text) {
  GameObject* window = SystemMSGWindow.get();
  if (window == nullptr) return;
  if (auto* m = window->GetComponent<SystemMessage>()) {
    m->ShowMessage(text);
  } else {
    window->SetActive(true);
    if (auto* t = window->GetComponentInChildren<engine::ui::Text>(true)) t->text = text;
  }
}

// The name must match a BattleType enumerator. An unknown name is logged as an error and no
// request is sent, though the analytics event has already been recorded by then.
void ArenaController::RegOnArena(const std::string& battleTypeName) {
  base::Analytics::LogEvent("ArenaReg_" + battleTypeName);
  const auto type = EnumFromName<BattleType>(battleTypeName);
  if (!type) {
    engine::log::Error("Parse: Can't convert {} to enum, please check the spell.", battleTypeName);
    return;
  }
  APIManager* api = APIManager::Find();
  if (api == nullptr) return;
  StartCoroutine(api->RegOnArena(
      [this](bool ok) {
        ShowMessage(ok ? SysMsg::ARENA_REGISTRATION_SUCCESS : SysMsg::ARENA_REGISTRATION_FAIL);
      },
      *type));
}

void ArenaController::CancelReg() {
  APIManager* api = APIManager::Find();
  if (api == nullptr) return;
  StartCoroutine(api->ArenaCancellation([this](bool ok) {
    if (ok) {
      // The text is emptied before the window is hidden, and the order matters: ShowMessage can
      // activate the window, so hiding it first could bring it back.
      ShowMessage("");
      Show(SystemMSGWindow, false);
    } else {
      ShowMessage("Cancellation failed");
    }
  }));
}

void ArenaController::CancelOnLeave() {
  // The coroutine is started on the APIManager and not on this controller, so the request does not
  // depend on this object staying alive while the player leaves. No callback is passed, so the
  // result is not reported.
  if (APIManager* api = APIManager::Find()) api->StartCoroutine(api->ArenaCancellation());
}

void ArenaRating::Reflect(engine::TypeBuilder& t) {
  t.Field("Number", &ArenaRating::Number)
      .Field("Name", &ArenaRating::Name)
      .Field("Rating", &ArenaRating::Rating);
}

// The place number is written even for a null character; name and rating are then left untouched.
void ArenaRating::SetUp(const Ptr<VelmoraCharacter>& c, int number) {
  character = c;
  Say(Number, std::to_string(number));
  if (!c) return;
  const char* cls = ClassName(c->skillsBranch);
  // The class goes on a second line in smaller, grey rich text. A branch with no class name leaves
  // that line empty.
  Say(Name,
      c->name.value_or("") + " <size=23><color=#BEB5B6>\n" + (cls ? cls : "") + "</color></size>");
  Say(Rating, std::to_string(c->arenaRating));
}

void ArenaRatingPanel::Reflect(engine::TypeBuilder& t) {
  t.Field("League", &ArenaRatingPanel::League)
      .Field("ArenaRatingTemplate", &ArenaRatingPanel::ArenaRatingTemplate)
      .Field("Content", &ArenaRatingPanel::Content);
}

// Requests the top list for the configured League once at start; the rows appear when the reply
// reaches Fill.
void ArenaRatingPanel::Start() {
  APIManager* api = APIManager::Find();
  if (api == nullptr) return;
  StartCoroutine(
      api->GetArenaTop([this](List<Ptr<VelmoraCharacter>> list) { Fill(list); }, League));
}

// A null list returns before Clear, so rows already shown survive a failed reply, whereas an empty
// list clears them.
void ArenaRatingPanel::Fill(const List<Ptr<VelmoraCharacter>>& players) {
  GameObject* templ = ArenaRatingTemplate.get();
  GameObject* content = Content.get();
  if (!players || templ == nullptr || content == nullptr) return;
  Clear(content);
  std::vector<Ptr<VelmoraCharacter>> sorted;
  // Nulls are dropped before sorting because the comparison reads arenaRating from both sides
  // without a check.
  for (const auto& p : *players)
    if (p) sorted.push_back(p);
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const auto& a, const auto& b) { return a->arenaRating > b->arenaRating; });
  // Places follow list position, so ties do not share one: ratings 1500, 1500 and 1400 get 1, 2
  // and 3, with the tied players in the order they were received.
  int number = 1;
  for (const auto& p : sorted) {
    GameObject& row = engine::Instantiate(*templ, &content->transform());
    row.SetActive(true);
    if (auto* r = row.GetComponent<ArenaRating>()) r->SetUp(p, number);
    ++number;
  }
}

}  // namespace velmora
