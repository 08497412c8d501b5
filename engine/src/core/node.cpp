/*
 * Implements the scene tree: who owns whom, how positions and colours combine, the order of
 * drawing, and entering and leaving the stage. A parent holds one reference to each child, and
 * life-cycle calls run from a node down through its children. Transforms and displayed colours are
 * worked out from the ancestors on each request, while sorting waits until an order is needed.
 * Actions, listeners and updates live with the director, so leaving the stage pauses a node's
 * actions and cleanup removes all three.
 */
#include "engine/node.h"

#include <algorithm>
#include <cmath>

#include "engine/director.h"
#include "engine/events.h"
#include "engine/layer.h"
#include "director_internal.h"
#include "layer_internal.h"

namespace engine {

namespace {

// Numbers each addition or re-ordering, which settles the order of siblings with equal z.
uint32_t g_arrivalCounter = 0;

// Children can add or remove siblings from their handlers: walk a retained copy.
template <class F>
void forEachChildSafely(const std::vector<Node*>& children, F&& fn) {
    std::vector<RefPtr<Node>> snapshot(children.begin(), children.end());
    for (auto& child : snapshot) fn(child.get());
}

}  // namespace

Node::Node() = default;

Node* Node::create() {
    Node* n = new Node();
    n->init();
    n->autorelease();
    return n;
}

Node::~Node() {
    // Unregisters the dying node from the director's parts, which know it by address.
    if (Director* d = core::liveDirector()) {
        d->getEventDispatcher()->onNodeDestroyed(this);
        d->getActionManager()->removeAllActionsFromTarget(this);
        d->unscheduleUpdate(this);
    }
    core::detachPhysicsBody(this);
    std::vector<Node*> children;
    // The member list is emptied first, so anything that looks at it while children are released
    // finds none. A child that someone else still holds lives on without a parent.
    children.swap(children_);
    for (Node* child : children) {
        child->setParent(nullptr);
        child->release();
    }
}

// --- hierarchy

void Node::addChild(Node* child) { addChild(child, child ? child->localZ_ : 0); }

void Node::addChild(Node* child, int localZOrder) {
    // A child that already has a parent is left where it is; moving a node means removing it
    // first.
    if (!child || child->parent_ || child == this) return;
    child->retain();
    child->localZ_ = localZOrder;
    child->arrival_ = ++g_arrivalCounter;
    child->setParent(this);
    children_.push_back(child);
    childrenDirty_ = true;
    // A child joining a running node enters at once. If the transition is still going on, it gets
    // the finishing call later, together with its parent's other children.
    if (running_) {
        child->onEnter();
        if (transitionFinished_) child->onEnterTransitionDidFinish();
    }
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (child) child->setName(name);
    addChild(child, localZOrder);
}

Node* Node::getChildByName(const std::string& name) const {
    // Looks at direct children only; with equal names the first in the current order wins.
    for (Node* child : children_)
        if (child->name_ == name) return child;
    return nullptr;
}

Node* Node::getChildByTag(int tag) const {
    for (Node* child : children_)
        if (child->tag_ == tag) return child;
    return nullptr;
}

void Node::removeChild(Node* child, bool cleanup) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    // Exit and cleanup come while the child is still attached, so its handlers can reach the
    // parent. Without cleanup its actions stay paused and resume when it enters again.
    if (child->isRunning()) child->onExit();
    if (cleanup) child->cleanup();
    // The handlers above may have reshuffled the children.
    it = std::find(children_.begin(), children_.end(), child);
    // A handler may have removed the child already; releasing it again would drop a reference this
    // node no longer holds.
    if (it == children_.end()) return;
    children_.erase(it);
    // The parent link goes before the release, which may destroy the child.
    child->setParent(nullptr);
    child->release();
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::removeAllChildren() {
    // A child that an earlier one's handler has already removed is skipped by removeChild.
    forEachChildSafely(children_, [this](Node* child) { removeChild(child, true); });
}

Scene* Node::getScene() const {
    const Node* n = this;
    while (n->parent_) n = n->parent_;
    // Null when the topmost node is not a scene, as in a tree not yet put on one. A scene finds
    // itself.
    return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

// Searches depth first and does not test the root itself: a child's whole subtree comes before the
// next sibling, so a deep match can win over a shallower one further on.
Node* findDescendantByName(const Node* root, const std::string& name) {
    if (!root) return nullptr;
    for (Node* child : root->getChildren()) {
        if (child->getName() == name) return child;
        if (Node* found = findDescendantByName(child, name)) return found;
    }
    return nullptr;
}

// --- transform

void Node::setPosition(const Vec2& p) { position_ = p; }
void Node::setAnchorPoint(const Vec2& a) { anchor_ = a; }

void Node::setContentSize(const Size& s) {
    contentSize_ = s;
    onContentSizeChanged();
}

// Scales, rotates, then shifts so that the anchor lands on the pivot. A 100 x 50 node anchored at
// its middle, at (200, 100) with scale 2, gets tx = 200 - 2 * 50 = 100 and ty = 100 - 2 * 25 = 50.
// If it ignores its anchor, the pivot is (250, 125) and the shift becomes (150, 75).
AffineTransform Node::getNodeToParentTransform() const {
    const Vec2 ap(anchor_.x * contentSize_.width, anchor_.y * contentSize_.height);
    // Rotation is clockwise in a y-up space.
    const float rad = rotation_ * float(M_PI) / 180.f;
    const float cs = std::cos(rad), sn = std::sin(rad);
    AffineTransform t;
    t.a = cs * scaleX_;
    t.b = -sn * scaleX_;
    t.c = sn * scaleY_;
    t.d = cs * scaleY_;
    // Ignoring the anchor for position puts the origin at the position; it still pivots there.
    const Vec2 pivot = ignoreAnchor_ ? position_ + ap : position_;
    t.tx = pivot.x - (t.a * ap.x + t.c * ap.y);
    t.ty = pivot.y - (t.b * ap.x + t.d * ap.y);
    return t;
}

AffineTransform Node::getParentToNodeTransform() const { return getNodeToParentTransform().inverse(); }

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Each ancestor is applied after what lies below it, so the order of the product matters.
    // Nothing is cached: the cost grows with the depth.
    for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform().concat(t);
    return t;
}

AffineTransform Node::getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    return getWorldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return getNodeToWorldTransform().apply(nodePoint);
}

Rect Node::getBoundingBox() const {
    const Rect box = getNodeToParentTransform().applyToRect(Rect(0, 0, contentSize_.width, contentSize_.height));
    // A node flattened to nothing on one axis gets an empty box, not a line.
    if (scaleX_ == 0.f || scaleY_ == 0.f) return Rect(box.origin.x, box.origin.y, 0, 0);
    return box;
}

// --- appearance

uint8_t Node::getDisplayedOpacity() const {
    // The parent's flag decides, not the node's own. Half shown under half shown gives 128 * 128 /
    // 255 = 64.
    if (!parent_ || !parent_->cascadeOpacity_) return opacity_;
    return uint8_t(unsigned(opacity_) * parent_->getDisplayedOpacity() / 255u);
}

Color3B Node::getDisplayedColor() const {
    // Works like the opacity, channel by channel, under the parent's separate colour flag.
    if (!parent_ || !parent_->cascadeColor_) return color_;
    const Color3B p = parent_->getDisplayedColor();
    return Color3B(uint8_t(unsigned(color_.r) * p.r / 255u), uint8_t(unsigned(color_.g) * p.g / 255u),
                   uint8_t(unsigned(color_.b) * p.b / 255u));
}

// --- z-orders

void Node::setLocalZOrder(int z) {
    if (z == localZ_) return;
    localZ_ = z;
    // Without a parent there is nothing to re-sort, and addChild will hand out a new arrival
    // number anyway.
    if (parent_) {
        // A re-ordered child counts as the newest among its equals.
        arrival_ = ++g_arrivalCounter;
        parent_->childrenDirty_ = true;
    }
}

void Node::sortChildrenIfNeeded() const {
    if (!childrenDirty_) return;
    std::stable_sort(children_.begin(), children_.end(), [](const Node* l, const Node* r) {
        return l->localZ_ != r->localZ_ ? l->localZ_ < r->localZ_ : l->arrival_ < r->arrival_;
    });
    childrenDirty_ = false;
}

void Node::visitOrder(std::vector<Node*>& out, bool onlyVisible) const {
    // A hidden node takes its whole subtree out of the order.
    if (onlyVisible && !visible_) return;
    sortChildrenIfNeeded();
    size_t i = 0;
    // Children with negative z come before the node, so they are drawn behind it; the loop stops
    // at the first child with z 0 or more, which relies on the sort above.
    for (; i < children_.size() && children_[i]->localZ_ < 0; ++i) children_[i]->visitOrder(out, onlyVisible);
    out.push_back(const_cast<Node*>(this));
    for (; i < children_.size(); ++i) children_[i]->visitOrder(out, onlyVisible);
}

std::vector<Node*> Node::drawOrder(const Node* root, bool onlyVisible) {
    std::vector<Node*> out;
    if (!root) return out;
    root->visitOrder(out, onlyVisible);
    // The stable sort keeps tree order among equal global z; a different global z lifts a node out
    // of its parent's place, though its children keep their own.
    std::stable_sort(out.begin(), out.end(),
                     [](const Node* l, const Node* r) { return l->globalZ_ < r->globalZ_; });
    return out;
}

// --- actions

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    // The last argument starts the action paused when the node is off stage; onEnter resumes it.
    Director::instance()->getActionManager()->addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() {
    if (Director* d = core::liveDirector()) d->getActionManager()->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    if (Director* d = core::liveDirector()) d->getActionManager()->removeAction(action);
}

void Node::stopActionByTag(int tag) {
    if (Director* d = core::liveDirector()) d->getActionManager()->removeActionByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const {
    Director* d = core::liveDirector();
    return d ? d->getActionManager()->getActionByTag(tag, this) : nullptr;
}

size_t Node::getNumberOfRunningActions() const {
    Director* d = core::liveDirector();
    return d ? d->getActionManager()->getNumberOfRunningActionsInTarget(this) : 0;
}

// --- life cycle

void Node::onEnter() {
    // Set before the children enter: a child added by one of their handlers enters through
    // addChild and is not in the copied list, so it enters once.
    running_ = true;
    transitionFinished_ = false;
    Director::instance()->getActionManager()->resumeTarget(this);
    forEachChildSafely(children_, [](Node* child) { child->onEnter(); });
}

void Node::onEnterTransitionDidFinish() {
    transitionFinished_ = true;
    forEachChildSafely(children_, [](Node* child) { child->onEnterTransitionDidFinish(); });
}

void Node::onExitTransitionDidStart() {
    forEachChildSafely(children_, [](Node* child) { child->onExitTransitionDidStart(); });
}

void Node::onExit() {
    // Cleared first, so a child added by an exit handler does not enter a node that is leaving.
    running_ = false;
    transitionFinished_ = false;
    if (Director* d = core::liveDirector()) d->getActionManager()->pauseTarget(this);
    forEachChildSafely(children_, [](Node* child) { child->onExit(); });
}

// Unlike onExit, this removes actions, listeners and updates for good, for the node and everything
// below it.
void Node::cleanup() {
    if (Director* d = core::liveDirector()) {
        d->getActionManager()->removeAllActionsFromTarget(this);
        d->getEventDispatcher()->removeEventListenersForTarget(this);
        d->unscheduleUpdate(this);
    }
    forEachChildSafely(children_, [](Node* child) { child->cleanup(); });
}

void Node::draw(Renderer&, const DrawState&) {}

}  // namespace engine
