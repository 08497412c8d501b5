// The scene graph node: transform, visibility, opacity and colour with cascade, z-orders, children,
// named lookup, bounding boxes and the actions that run on it.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/ref.h"
#include "engine/types.h"

namespace engine {

class Action;
class Renderer;
class Scene;

// What a node hands to the renderer when it draws itself.
struct DrawState {
    AffineTransform world;  // node space -> design space
    uint8_t opacity = 255;  // displayed (cascaded) opacity
    Color3B color;          // displayed (cascaded) colour
};

class Node : public Ref {
public:
    static Node* create();
    ~Node() override;

    virtual bool init() { return true; }

    // --- identity
    const std::string& getName() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    // Class name for dumps and scripts ("Node", "Sprite", "MainMenu" ...).
    virtual std::string getDescription() const { return "Node"; }

    // --- hierarchy
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    Node* getChildByName(const std::string& name) const;  // direct children only
    Node* getChildByTag(int tag) const;
    const std::vector<Node*>& getChildren() const { return children_; }
    size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    void removeAllChildren();
    Scene* getScene() const;  // nullptr when not under a scene

    // --- transform (parent space)
    const Vec2& getPosition() const { return position_; }
    virtual void setPosition(const Vec2& p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    const Vec2& getAnchorPoint() const { return anchor_; }
    virtual void setAnchorPoint(const Vec2& a);
    // Layers and scenes ignore their anchor for positioning (their origin sits at their position).
    void setIgnoreAnchorPointForPosition(bool ignore) { ignoreAnchor_ = ignore; }
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }
    const Size& getContentSize() const { return contentSize_; }
    virtual void setContentSize(const Size& s);
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    float getScale() const { return scaleX_; }
    void setScale(float s) { scaleX_ = scaleY_ = s; }
    void setScale(float sx, float sy) { scaleX_ = sx; scaleY_ = sy; }
    void setScaleX(float s) { scaleX_ = s; }
    void setScaleY(float s) { scaleY_ = s; }
    float getRotation() const { return rotation_; }  // degrees, clockwise
    void setRotation(float degrees) { rotation_ = degrees; }

    AffineTransform getNodeToParentTransform() const;
    AffineTransform getParentToNodeTransform() const;
    AffineTransform getNodeToWorldTransform() const;  // world = the root of the tree (the scene)
    AffineTransform getWorldToNodeTransform() const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // The node's content rectangle in its parent's space; empty when the node is at scale 0 in x or
    // y. Visibility does not matter.
    Rect getBoundingBox() const;

    // --- appearance
    bool isVisible() const { return visible_; }
    virtual void setVisible(bool v) { visible_ = v; }
    uint8_t getOpacity() const { return opacity_; }
    virtual void setOpacity(uint8_t o) { opacity_ = o; }
    uint8_t getDisplayedOpacity() const;  // own opacity times the cascading ancestors'
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    void setCascadeOpacityEnabled(bool e) { cascadeOpacity_ = e; }
    const Color3B& getColor() const { return color_; }
    virtual void setColor(const Color3B& c) { color_ = c; }
    Color3B getDisplayedColor() const;
    bool isCascadeColorEnabled() const { return cascadeColor_; }
    void setCascadeColorEnabled(bool e) { cascadeColor_ = e; }

    // --- z-orders
    int getLocalZOrder() const { return localZ_; }
    void setLocalZOrder(int z);
    float getGlobalZOrder() const { return globalZ_; }
    void setGlobalZOrder(float z) { globalZ_ = z; }
    uint32_t getOrderOfArrival() const { return arrival_; }

    // --- actions
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // --- life cycle (called by the director and by addChild/removeChild)
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    virtual void cleanup();  // stops actions and drops listeners, recursively
    bool isRunning() const { return running_; }

    // --- drawing: the renderer visits the tree (see visitOrder) and asks each node to draw itself.
    virtual void draw(Renderer& renderer, const DrawState& state);

    // Appends this subtree in the engine's order (children with local z < 0, the node, then the
    // rest; siblings by local z then arrival), then the caller stable-sorts by global z. The same
    // order, reversed, is the touch priority of scene-graph listeners.
    // With onlyVisible, hidden subtrees are skipped (drawing); touch priority includes them.
    void visitOrder(std::vector<Node*>& out, bool onlyVisible) const;
    // Back-to-front list of the whole subtree: visitOrder, then stable by global z.
    static std::vector<Node*> drawOrder(const Node* root, bool onlyVisible);

protected:
    Node();
    void sortChildrenIfNeeded() const;
    // Subclasses called when their parent-space geometry changes (e.g. sprites cache vertices).
    virtual void onContentSizeChanged() {}

private:
    void setParent(Node* p) { parent_ = p; }

    std::string name_;
    int tag_ = -1;
    Node* parent_ = nullptr;
    mutable std::vector<Node*> children_;  // retained
    mutable bool childrenDirty_ = false;
    Vec2 position_;
    Vec2 anchor_;
    bool ignoreAnchor_ = false;
    Size contentSize_;
    float scaleX_ = 1.f, scaleY_ = 1.f;
    float rotation_ = 0.f;
    bool visible_ = true;
    uint8_t opacity_ = 255;
    bool cascadeOpacity_ = true;
    Color3B color_;
    bool cascadeColor_ = false;
    int localZ_ = 0;
    float globalZ_ = 0.f;
    uint32_t arrival_ = 0;
    bool running_ = false;
    bool transitionFinished_ = false;  // the entry transition of this subtree is over
};

// Depth-first search for the first node with this name below `root` (excluding root).
Node* findDescendantByName(const Node* root, const std::string& name);

}  // namespace engine
