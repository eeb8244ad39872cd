#pragma once
// The widgets around a battle: the result window's drop view (DropScript) and damage list
// (BattleResultScript with its rows, BattleResultInfo), the team window (TeamInfo with its rows,
// PlayerInfo), the arena screen (ArenaController) and its league tables (ArenaRatingPanel with its
// rows, ArenaRating). Main thread only.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "protocol/Records.h"

namespace velmora {

using ObjectRef = engine::Ref<engine::GameObject>;
using TextRef = engine::Ref<engine::ui::Text>;

// Class names by skill branch: 1 "Knight" ... 8 "Frost Mage"; none for any other value.
const char* ClassName(int skillsBranch);

// The drop view of the result window: gold, item and consumable tiles, the outcome, fireworks.
class DropScript : public engine::Component {
 public:
  TextRef Win;
  ObjectRef GoldDrop;  // holds the gold text
  TextRef PlayerDamage, PlayerExp;
  ObjectRef DropItemsContent;
  ObjectRef DropItemTemplate, DropConsumablesTemplate;
  bool DropIsSet = false;
  ObjectRef ItemIfoWindow;  // handed to the item tiles (a tap opens it with the item)
  ObjectRef AdButton;
  bool RewardShown = false;
  std::vector<ObjectRef> fireworkList;

  void SetGoldDrop(int goldCount);
  void SetDropItems(const std::vector<Ptr<Item>>& itemsDrop);
  void SetDropConsumables(const std::vector<Ptr<ConsumablesItems>>& consumablesDrop);
  void SetWinner(const std::string& winner);
  void RunFirework();
  void SetShownTrue();
  // The AdButton: a rewarded video; when it was watched to the end the button goes.
  void WatchVideo();
  static void Reflect(engine::TypeBuilder& t);

 private:
  engine::GameObject* Tile(const ObjectRef& templ, const std::string& name,
                           const std::string& picture, const std::string& caption);
};

// One row of the damage list.
class BattleResultInfo : public engine::Component {
 public:
  ObjectRef Avatart;
  TextRef PlayerName, DamageText;
  static void Reflect(engine::TypeBuilder& t);
};

// The damage list of the result window, built when the window starts.
class BattleResultScript : public engine::Component {
 public:
  ObjectRef PlayerResultTemplate, FirstTeamContent, SecondTeamContent;
  void Start() override;
  void InitResultButton(const Ptr<VelmoraCharacter>& member, const std::string& damage,
                        engine::GameObject* content);
  // The statistics' account ids in the list's order: ascending by damageDeal compared as text.
  static std::vector<std::string> Order(const Map<Ptr<BattleStatistics>>& statistics);
  static void Reflect(engine::TypeBuilder& t);
};

// One row of the team window.
class PlayerInfo : public engine::Component {
 public:
  ObjectRef Avatar;
  engine::Ref<engine::ui::Slider> Health, Mana;
  TextRef HealthText, ManaText, Name, Class, Level, Reating;
  Ptr<VelmoraCharacter> Character;
  void SetUp(const Ptr<VelmoraCharacter>& character);
  static void Reflect(engine::TypeBuilder& t);

 private:
  bool avatarLoaded_ = false;
};

// The battle screen's team window: both teams with health, mana, class, level and rating.
class TeamInfo : public engine::Component {
 public:
  ObjectRef PlayerInfoPref, FirstTeamContent, SecondTeamContent;
  void OnEnable() override;
  void Refresh();
  // Shows the window when hidden, hides it when shown (the Teams button).
  void Switch();
  static void Reflect(engine::TypeBuilder& t);
};

// The arena screen: rating and league, registration and cancellation.
class ArenaController : public engine::Component {
 public:
  ObjectRef SystemMSGWindow;
  TextRef rate, League;
  void Update() override;
  void RegOnArena(const std::string& battleTypeName);
  void CancelReg();
  // Leaving the arena cancels its registration (the request outlives the screen).
  void CancelOnLeave();
  static void Reflect(engine::TypeBuilder& t);

 private:
  void ShowMessage(const std::string& text);
};

// One row of a league table.
class ArenaRating : public engine::Component {
 public:
  TextRef Number, Name, Rating;
  Ptr<VelmoraCharacter> character;
  void SetUp(const Ptr<VelmoraCharacter>& c, int number);
  static void Reflect(engine::TypeBuilder& t);
};

// A league table, asked for once when it starts.
class ArenaRatingPanel : public engine::Component {
 public:
  ArenaLeague League = ArenaLeague::NOVICE;
  ObjectRef ArenaRatingTemplate, Content;
  void Start() override;
  void Fill(const List<Ptr<VelmoraCharacter>>& players);
  static void Reflect(engine::TypeBuilder& t);
};

}  // namespace velmora
