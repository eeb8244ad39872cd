#pragma once
// The content hash of a bundle (Hash128.h) computed piece by piece, as a download arrives:
// Update with every piece in order, then Finish. Finish ends the hasher; a second Finish gives the
// hash of nothing more than what came before the first.
#include <memory>
#include <string_view>

#include "engine/assets/Hash128.h"

namespace engine::assets {

class ContentHasher {
 public:
  ContentHasher();
  ~ContentHasher();
  ContentHasher(const ContentHasher&) = delete;
  ContentHasher& operator=(const ContentHasher&) = delete;

  void Update(std::string_view piece);
  Hash128 Finish();

 private:
  struct Context;
  std::unique_ptr<Context> context_;
  bool finished_ = false;
  Hash128 result_;
};

}  // namespace engine::assets
