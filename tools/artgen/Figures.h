#pragma once
// Battle figures ("Skins/N"): heroes for ids below 100, monsters from 100 on; the idle frames
// of the world-map figure ("Skins/IdleN"); the animator every figure shares.
#include <string>

#include "Canvas.h"

namespace artgen {

// `bob` lifts the figure by that many pixels (idle frames).
Canvas Figure(int id, float bob = 0, int width = 160, int height = 240);
// Four idle frames side by side.
Canvas IdleStrip(int id);
// The controller of every figure: the battle parameters and the idle, ready, attack, jab, cast,
// victory, hurt and die states with their clip lengths.
std::string FigureController();

}  // namespace artgen
