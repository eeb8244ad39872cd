/*
 * Message texts for inventory, item requirements, currency and arena registration, held as
 * compile-time constants that need no object or setup.
 */
#pragma once
// The fixed texts the screens show in their message windows.
namespace velmora {

struct SysMsg {
  static constexpr const char* FULL_INVENTORY =
      "Inventory  is full. Free up inventory and try again.";
  // Concerns taking an item off; NOT_REQ_ITEM covers unmet requirements of an item itself.
  static constexpr const char* REQ_DEPEND_ON =
      "If you remove this item then there are not enough characteristics for another item.";
  static constexpr const char* NOT_REQ_ITEM =
      "Not enough character stats. Check item requirements.";
  static constexpr const char* NOT_ENOUGH_GOLD = "Not enough gold.";
  static constexpr const char* NOT_ENOUGH_CRYSTALS = "Not enough crystals.";
  static constexpr const char* ARENA_REGISTRATION_SUCCESS = "Wait For Opponents...";
  static constexpr const char* ARENA_REGISTRATION_FAIL = "You are already registered.";
};

}  // namespace velmora
