/*
 * Draws a frame by walking the running scene's nodes in draw order and handing each its world
 * transform, opacity and colour. During a fade just one of the two scenes is drawn, then covered
 * by a translucent rectangle in the fade colour.
 */
#include "engine/render.h"

#include <algorithm>
#include <cmath>

#include "engine/director.h"
#include "engine/node.h"

namespace engine {

void renderTree(Node* root, Renderer& renderer) {
    if (!root) return;
    for (Node* node : Node::drawOrder(root, true)) {
        DrawState state;
        state.world = node->getNodeToWorldTransform();
        state.opacity = node->getDisplayedOpacity();
        state.color = node->getDisplayedColor();
        node->draw(renderer, state);
    }
}

void renderFrame(Renderer& renderer) {
    Director* director = Director::instance();
    auto* fade = dynamic_cast<TransitionFade*>(director->getRunningScene());
    if (!fade) {
        renderTree(director->getRunningScene(), renderer);
        return;
    }
    // Through the fade colour: the old scene darkens over the first half, the new one clears
    // over the second.
    const double p = director->getTransitionProgress();
    const bool firstHalf = p < 0.5;
    renderTree(firstHalf ? director->getOutgoingScene() : fade->getInScene(), renderer);
    // At p = 0.25 the old scene lies under cover 0.5, alpha 128. At p = 0.5 the new scene starts
    // at cover 1, alpha 255, which hides the swap.
    const double cover = firstHalf ? p * 2.0 : (1.0 - p) * 2.0;
    const Size visible = director->getVisibleSize();
    const Color3B c = fade->getColor();
    const auto alpha = uint8_t(std::clamp(std::lround(cover * 255.0), 0L, 255L));
    renderer.drawRect(Rect(0, 0, visible.width, visible.height), AffineTransform::identity(),
                      Color4B{c.r, c.g, c.b, alpha}, true);
}

}  // namespace engine
