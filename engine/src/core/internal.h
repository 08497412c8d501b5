// Links between the core's parts that are not part of the public headers.
#pragma once

namespace engine {
class Director;
namespace core {

// The director if one exists; nodes that die after (or while) it is torn down must not create a
// new one just to unregister themselves.
Director* liveDirector();
// Called by the director's teardown: a fresh run logs each missing picture again.
void forgetReportedTextures();
// Drops the physics body attached to a dying node.
void detachPhysicsBody(const class Node* node);

}  // namespace core
}  // namespace engine
