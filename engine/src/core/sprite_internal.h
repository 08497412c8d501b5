// What the sprite sources offer the rest of the core beyond their public header.
#pragma once

namespace engine::core {

// Called by the director's teardown: a fresh run logs each missing picture again.
void forgetReportedTextures();

}  // namespace engine::core
