#pragma once
// Labels of the hero's money: MoneyScript shows the gold, CrystalsScript the crystals, from the
// hero record as last pushed by the server (written at start and every frame; nothing while there
// is no hero).
#include "engine/core/Component.h"
#include "engine/ui/Text.h"

namespace velmora {

class MoneyScript : public engine::Component {
 public:
  engine::Ref<engine::ui::Text> text;  // the label; the object's own Text when unset

  void Start() override;
  void Update() override;
  static void Reflect(engine::TypeBuilder& t);

 private:
  void Show();
};

class CrystalsScript : public engine::Component {
 public:
  engine::Ref<engine::ui::Text> text;
  static CrystalsScript* instance;  // the first one started

  void Start() override;
  void Update() override;
  void OnDestroy() override;
  static void Reflect(engine::TypeBuilder& t);

 private:
  void Show();
};

}  // namespace velmora
