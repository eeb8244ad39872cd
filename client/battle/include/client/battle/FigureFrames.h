#pragma once
// The battle figures' frames. A figure resource "Skins/N" is one picture (its idle pose); each
// clip of its animator may have a strip "Skins/N_Clip" of equal-sized frames side by side. The
// figure components (CharacterSprite for heroes, MonsterFigure for monsters) show the frame of
// the clip playing now, spread evenly over the clip's length (looping clips repeat). A clip
// without a strip shows the idle picture. Main thread only.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/gfx/Sprite.h"

namespace velmora {

class FigureFrames : public engine::Component {
 public:
  // Re-reads the figure's picture and forgets the loaded strips.
  void RefreshAnimation();

  void Awake() override;
  void LateUpdate() override;

 private:
  using SpritePtr = std::shared_ptr<const engine::gfx::Sprite>;
  const std::vector<SpritePtr>& Frames(const std::string& clip);

  SpritePtr idle_;
  std::string resource_;  // "Skins/N"
  std::map<std::string, std::vector<SpritePtr>> strips_;
};

// A hero figure (the character package's sprite component).
class CharacterSprite : public FigureFrames {
 public:
  static void Reflect(engine::TypeBuilder& t);
};

// Marks a monster figure: its animator is on the figure itself.
class MonsterFigure : public FigureFrames {
 public:
  static void Reflect(engine::TypeBuilder& t);
};

}  // namespace velmora
