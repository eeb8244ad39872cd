#pragma once
// Registers the battle screen's components that scene and resource files name.
namespace velmora {

void RegisterBattleComponents();

}  // namespace velmora
