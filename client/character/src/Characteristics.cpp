/*
 * Fills the hero sheet: number labels on one side and the hero's figure on the other, both taken
 * from the shared MainController::character. Start builds the figure once, UpdateSkin replaces it
 * when another avatar id comes in, and Update runs the rest by polling. On each update it hides
 * the figure while a listed window is open and copies the hero's numbers into the labels. Nothing
 * tells the sheet that a number has changed, so a new value appears with the next Update. Without
 * a hero the labels keep their last text.
 */
#include "client/character/Characteristics.h"

#include <charconv>
#include <optional>
#include <string>

#include "client/core/MainController.h"
#include "client/presentation/AssetsStorage.h"
#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/ui/Image.h"

namespace velmora {
namespace {

// Writes only when the text differs, because Update calls this for each label every time and most
// values stay the same between calls. An unset label is skipped.
void Show(const Characteristics::Label& label, const std::string& text) {
  if (engine::ui::Text* t = label.get(); t && t->text != text) t->text = text;
}

// A missing value gives an empty label and not "0", so the player can tell the two apart. Without
// a format argument to_chars drops needless digits: a double 12.5 gives "12.5" and 12.0 gives
// "12". The 32 bytes hold the longest such double, and since to_chars adds no terminator the
// string is cut at r.ptr.
template <class N>
std::string Decimal(const std::optional<N>& v) {
  if (!v) return "";
  char buffer[32];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, *v);  // shortest round trip
  return std::string(buffer, r.ptr);
}

}  // namespace

void Characteristics::Reflect(engine::TypeBuilder& t) {
  t.Field("Strength", &Characteristics::Strength)
      .Field("Agility", &Characteristics::Agility)
      .Field("Intuition", &Characteristics::Intuition)
      .Field("Wisdom", &Characteristics::Wisdom)
      .Field("Vitality", &Characteristics::Vitality)
      .Field("Intelligence", &Characteristics::Intelligence)
      .Field("Points", &Characteristics::Points)
      .Field("hp", &Characteristics::hp)
      .Field("mp", &Characteristics::mp)
      .Field("attack", &Characteristics::attack)
      .Field("mattack", &Characteristics::mattack)
      .Field("armor", &Characteristics::armor)
      .Field("block", &Characteristics::block)
      .Field("criticalReduction", &Characteristics::criticalReduction)
      .Field("criticalPowerReduction", &Characteristics::criticalPowerReduction)
      .Field("armorreduction", &Characteristics::armorreduction)
      .Field("evasion", &Characteristics::evasion)
      .Field("accuracy", &Characteristics::accuracy)
      .Field("critical", &Characteristics::critical)
      .Field("criticalPower", &Characteristics::criticalPower)
      .Field("counterattack", &Characteristics::counterattack)
      .Field("parry", &Characteristics::parry)
      .Field("mcritical", &Characteristics::mcritical)
      .Field("mcriticalpower", &Characteristics::mcriticalpower)
      .Field("marmor", &Characteristics::marmor)
      .Field("renewalSkill", &Characteristics::renewalSkill)
      .Field("Skin", &Characteristics::Skin)
      .Field("WindowList", &Characteristics::WindowList);
  t.Method("UpdateSkin", &Characteristics::UpdateSkin);
}

// With no hero loaded at this point no figure is made; a later UpdateSkin call can still make one.
void Characteristics::Start() {
  if (const auto& hero = MainController::character) MakeFigure(hero->avatarId);
}

void Characteristics::MakeFigure(int avatarId) {
  engine::GameObject* holder = Skin.get();
  if (!holder) return;
  // On the sheet's canvas the figure is the holder's own picture; a holder without one gets the
  // world figure as its child.
  if (auto* image = holder->GetComponent<engine::ui::Image>()) {
    // Avatar 7 loads "Skins/7". If no sprite is found, the picture already on the holder stays.
    if (auto sprite = engine::assets::Resources::LoadSprite("Skins/" + std::to_string(avatarId))) {
      image->sprite = sprite;
      image->color = engine::Color::white();
    }
    return;
  }
  if (engine::GameObject* figure = AssetsStorage::GetSkin(avatarId, &holder->transform())) {
    // The false keeps the figure's local placement instead of its world placement, and the local
    // scale is set after the parenting so that it counts relative to the holder.
    figure->transform().SetParent(&holder->transform(), false);
    figure->transform().SetLocalScale({150, 150, 1});
  }
}

// The figure is taken to be child 0 of the holder, here and in Update, so other children must come
// after it. The old one is destroyed before MakeFigure adds the next, otherwise figures would pile
// up.
void Characteristics::UpdateSkin(int avatarId) {
  if (engine::GameObject* holder = Skin.get(); holder && holder->transform().childCount() > 0)
    if (engine::Transform* first = holder->transform().GetChild(0))
      engine::Object::Destroy(first->gameObject());
  MakeFigure(avatarId);
}

void Characteristics::Update() {
  bool covered = false;
  // One open window is enough to cover the figure; unset entries in the list are ignored.
  for (const auto& w : WindowList)
    if (const engine::GameObject* o = w.get(); o && o->activeSelf()) covered = true;
  if (engine::GameObject* holder = Skin.get()) {
    // Follows the same split as MakeFigure: a holder with an Image has just that Image switched,
    // while a world figure is switched as a whole object.
    if (auto* image = holder->GetComponent<engine::ui::Image>())
      image->SetEnabled(!covered);
    else if (holder->transform().childCount() > 0)
      if (engine::Transform* figure = holder->transform().GetChild(0))
        figure->gameObject().SetActive(!covered);
  }

  const auto& hero = MainController::character;
  if (!hero) return;
  Show(Strength, Decimal(hero->Strength));
  Show(Agility, Decimal(hero->Agility));
  Show(Intuition, Decimal(hero->Intuition));
  Show(Wisdom, Decimal(hero->Wisdom));
  Show(Vitality, Decimal(hero->Vitality));
  Show(Intelligence, Decimal(hero->Intelligence));
  // Points, maxHP and maxMP are plain numbers that always have a value, so they go through
  // to_string; the optional ones go through Decimal.
  Show(Points, std::to_string(hero->Points));
  Show(hp, std::to_string(hero->maxHP));
  Show(mp, std::to_string(hero->maxMP));
  Show(attack, Decimal(hero->Attack));
  Show(mattack, Decimal(hero->Mattack));
  Show(armor, Decimal(hero->Armor));
  Show(block, Decimal(hero->Block));
  Show(criticalReduction, Decimal(hero->CriticalReduction));
  Show(criticalPowerReduction, Decimal(hero->CriticalPowerReduction));
  Show(armorreduction, Decimal(hero->Armorreduction));
  Show(evasion, Decimal(hero->Evasion));
  Show(accuracy, Decimal(hero->Accuracy));
  Show(critical, Decimal(hero->Critical));
  Show(criticalPower, Decimal(hero->CriticalPower));
  Show(counterattack, Decimal(hero->Counterattack));
  Show(parry, Decimal(hero->Parry));
  Show(mcritical, Decimal(hero->Mcritical));
  Show(mcriticalpower, Decimal(hero->Mcriticalpower));
  Show(marmor, Decimal(hero->Marmor));
}

}  // namespace velmora
