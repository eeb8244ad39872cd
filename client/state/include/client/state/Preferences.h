#pragma once
// Stored preference keys of the game state and the screen flow (the device's key-value store).
namespace velmora::prefs {

inline constexpr const char* kPreviousScene = "PreviousScene";    // string: screen to return to
inline constexpr const char* kArenaQuit = "ArenqQuit";            // string: screen the arena left
inline constexpr const char* kVendorId = "VendorId";              // int: vendor to show
inline constexpr const char* kLastLocationId = "lastLocationId";  // float: last castle entered
inline constexpr const char* kIsFirstSign = "isFirstSign";  // string: "" until the first rename
inline constexpr const char* kLevelUp = "LevelUp";       // int: level of the last level-up window
inline constexpr const char* kRate = "rate";             // string: "true" once rated
inline constexpr const char* kBranchPrefix = "branch_";  // + account id: skill branch as text

}  // namespace velmora::prefs
