// What the layer sources offer the rest of the core beyond their public header.
#pragma once

namespace engine {
class Node;
namespace core {

// Drops the physics body attached to a dying node.
void detachPhysicsBody(const Node* node);

}  // namespace core
}  // namespace engine
