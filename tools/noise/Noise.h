#pragma once
// Deterministic value noise shared by the content generators: the same inputs give the same
// pictures on every machine.

namespace tools {

// A hash of a lattice point and a seed in [0, 1).
float Hash2(int x, int y, int seed);
// Smooth value noise in [0, 1).
float Noise(float x, float y, int seed);
// Sum of `octaves` noise layers, each of twice the frequency and half the weight.
float Fbm(float x, float y, int seed, int octaves = 4);

}  // namespace tools
