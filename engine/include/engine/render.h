// The renderer interface the scene graph draws through, and the frame renderer that draws a
// running scene in the engine's order.
#pragma once
#include <string>

#include "engine/types.h"

namespace engine {

class Node;
class Texture2D;

class Renderer {
public:
    virtual ~Renderer() = default;
    // Draws the pixel rectangle `src` of the texture onto the node-space quad (0,0)-(size) placed
    // by `world`; colour is a tint, opacity multiplies alpha.
    virtual void drawTexture(Texture2D* texture, const Rect& src, const Size& size,
                             const AffineTransform& world, Color3B color, uint8_t opacity,
                             bool flipX, bool flipY, bool additive) = 0;
    // A filled or outlined rectangle in node space.
    virtual void drawRect(const Rect& rect, const AffineTransform& world, Color4B color, bool filled) = 0;
    // A text line (the web view placeholder, debug overlays); `size` in design units.
    virtual void drawText(const std::string& text, Vec2 nodePos, float size, const AffineTransform& world,
                          Color4B color) = 0;
};

// Draws the whole tree of `root` in the engine's order into `renderer`.
void renderTree(Node* root, Renderer& renderer);
// Draws the director's current frame: the running scene, or during a fade the scene that shows
// with the fade colour over it.
void renderFrame(Renderer& renderer);

}  // namespace engine
