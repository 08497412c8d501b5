// What the director offers the rest of the core beyond its public header.
#pragma once

namespace engine {
class Director;
namespace core {

// The director if one exists; nodes that die after (or while) it is torn down must not create a
// new one just to unregister themselves.
Director* liveDirector();

}  // namespace core
}  // namespace engine
