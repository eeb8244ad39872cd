#pragma once
// What happened in one subsystem that others count: a hero signed in (a session was issued) or
// bought an item from a vendor. The subsystem where it happened calls the Notify method after its
// own transaction committed; the listeners (the quests) register when the game module starts.
// Thread: the realm's event thread only.
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace realm::game {

class GameHooks {
 public:
  using SignedIn = std::function<void(std::string_view accountId, std::int64_t now)>;
  using ItemBought =
      std::function<void(std::string_view accountId, std::int64_t templateId, std::int64_t now)>;

  void OnSignedIn(SignedIn hook) { signedIn_.push_back(std::move(hook)); }
  void OnItemBought(ItemBought hook) { itemBought_.push_back(std::move(hook)); }

  void NotifySignedIn(std::string_view accountId, std::int64_t now) const {
    for (const auto& hook : signedIn_) hook(accountId, now);
  }
  void NotifyItemBought(std::string_view accountId, std::int64_t templateId,
                        std::int64_t now) const {
    for (const auto& hook : itemBought_) hook(accountId, templateId, now);
  }

 private:
  std::vector<SignedIn> signedIn_;
  std::vector<ItemBought> itemBought_;
};

}  // namespace realm::game
