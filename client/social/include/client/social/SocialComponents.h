#pragma once
// Registers the chat, friends and party, and mail components for scene files.
namespace velmora {
void RegisterSocialComponents();
}  // namespace velmora
