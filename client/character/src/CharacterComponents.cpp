/*
 * Enters the component classes of the character screens, from the hero sheet to the skill and
 * avatar screens, in the engine's component registry with a single call.
 */
#include "client/character/CharacterComponents.h"

#include "client/character/AddStats.h"
#include "client/character/AvaScript.h"
#include "client/character/AvatarResource.h"
#include "client/character/AvatarScreen.h"
#include "client/character/Characteristics.h"
#include "client/character/RenameScript.h"
#include "client/character/RenewHPandMP.h"
#include "client/character/SetBackground.h"
#include "client/character/SkillScreen.h"
#include "client/character/SkillTooltip.h"
#include "client/character/SnapScroollBase.h"
#include "client/character/WornItems.h"
#include "engine/core/Registry.h"

namespace velmora {

// Registration goes by class and not by source file: SkillCotroller, ResetBranch, SkillInfo,
// SetSkillInfo and BranchScript all have their methods in SkillScreen.cpp, yet each has its own
// line here.
void RegisterCharacterComponents() {
  engine::ComponentRegistry::Register<Characteristics>();
  engine::ComponentRegistry::Register<AddStats>();
  engine::ComponentRegistry::Register<RenewHPandMP>();
  engine::ComponentRegistry::Register<SkillCotroller>();
  engine::ComponentRegistry::Register<ResetBranch>();
  engine::ComponentRegistry::Register<SkillInfo>();
  // At namespace scope the plain name means the details window's class. Inside SkillInfo a method
  // of the same name hides it, which is why SkillScreen.cpp writes velmora::SetSkillInfo there.
  engine::ComponentRegistry::Register<SetSkillInfo>();
  engine::ComponentRegistry::Register<BranchScript>();
  engine::ComponentRegistry::Register<SkillTooltip>();
  engine::ComponentRegistry::Register<AvatarManager>();
  engine::ComponentRegistry::Register<SetAvatar>();
  engine::ComponentRegistry::Register<AvatarPanel>();
  engine::ComponentRegistry::Register<SnapScroollBase>();
  engine::ComponentRegistry::Register<SnapScrollScript>();
  engine::ComponentRegistry::Register<RenameScript>();
  engine::ComponentRegistry::Register<AvaScript>();
  engine::ComponentRegistry::Register<SetBackground>();
  engine::ComponentRegistry::Register<AvatarResource>();
  engine::ComponentRegistry::Register<WornItems>();
}

}  // namespace velmora
