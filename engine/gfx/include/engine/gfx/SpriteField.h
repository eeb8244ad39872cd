/*
 * Lets a sprite reference be saved and loaded as its content id. Read turns the id into a sprite
 * through Sprite::Load, Write stores the id of the sprite held, and null stands for no sprite both
 * ways.
 */
#pragma once
// Sprites as serialized fields: a content id ("ui/button") or null in scene files.
#include <memory>

#include "engine/core/Registry.h"
#include "engine/gfx/Sprite.h"

namespace engine {

using SpriteRef = std::shared_ptr<const gfx::Sprite>;

template <>
struct FieldCodec<SpriteRef> : PlainCopy<SpriteRef> {
  static void Read(SpriteRef& out, const Json& in, LoadContext& ctx) {
    if (in.IsNull()) {
      out = nullptr;
      return;
    }
    if (!in.IsString()) ctx.Fail("a sprite is a content id such as \"ui/button\", or null");
    out = gfx::Sprite::Load(std::string_view(in.GetString(), in.GetStringLength()));
    if (!out) ctx.Fail("picture \"" + std::string(in.GetString()) + "\" cannot be loaded");
  }
  static void Write(const SpriteRef& in, Json& out, JsonAllocator& alloc) {
    if (!in) {
      out.SetNull();
      return;
    }
    // Passing the allocator makes the JSON copy the id, so it stays valid after the sprite is
    // freed.
    out.SetString(in->id.data(), static_cast<rapidjson::SizeType>(in->id.size()), alloc);
  }
};

}  // namespace engine
