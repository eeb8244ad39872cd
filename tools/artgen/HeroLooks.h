#pragma once
// The heroes' looks, one per skin id: the class each one dresses as (its armour and cloth
// colours, headgear, weapon, shield, robe and cape), shared by the battle figure ("Skins/N"),
// the portrait ("Avatars/N") and the world map's walk frames ("Skins/WalkN_<dir>_<f>").
#include "Canvas.h"

namespace artgen {

// The hero of skin `id` drawn into a 160 x 240 (scaled to the canvas) figure, `bob` pixels up.
void DrawHero(Canvas& c, int id, float bob);
// The hero's head and shoulders in a 128 x 128 gold-framed portrait.
Canvas HeroPortrait(int id);
// One 48 x 64 frame of the hero walking: dir 0 down (towards the viewer), 1 up, 2 left, 3 right.
Canvas WalkFrame(int id, int dir, int frame);

}  // namespace artgen
