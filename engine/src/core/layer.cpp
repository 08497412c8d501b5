/*
 * Sets up scenes and layers to cover the visible area and keeps physics bodies in a table keyed by
 * node address. Attaching a body stores a counted reference there and notifies the physics world
 * of the scene the node stands in, if there is one. A dying node has to give up its entry, because
 * the table would otherwise keep the body and a later node could reuse the address.
 */
#include "engine/layer.h"

#include <unordered_map>

#include "engine/director.h"
#include "layer_internal.h"

namespace engine {

namespace {

// Bodies live beside the nodes (few nodes carry one).
std::unordered_map<const Node*, RefPtr<PhysicsBody>>& bodies() {
    static std::unordered_map<const Node*, RefPtr<PhysicsBody>> table;
    return table;
}

// Layers and scenes cover the design area with their origin at their position.
void makeScreenSized(Node* n) {
    // A node at (0, 0) sized 960 x 640 therefore starts at the corner, yet scales and turns about
    // (480, 320).
    n->setIgnoreAnchorPointForPosition(true);
    n->setAnchorPoint(Vec2(0.5f, 0.5f));
    n->setContentSize(Director::instance()->getVisibleSize());
}

}  // namespace

PhysicsBody* PhysicsBody::createEdgeBox(const Size& size, float density, float restitution, float friction,
                                        float border, Vec2 offset) {
    auto* b = new PhysicsBody();
    b->size = size;
    b->density = density;
    b->restitution = restitution;
    b->friction = friction;
    b->border = border;
    b->offset = offset;
    b->isEdgeBox = true;
    b->autorelease();
    return b;
}

void setPhysicsBody(Node* node, PhysicsBody* body) {
    if (!node) return;
    if (!body) {
        bodies().erase(node);
        return;
    }
    // A second body for the same node takes the first one's place.
    bodies()[node] = body;
    if (Scene* scene = node->getScene())
        if (PhysicsWorld* world = scene->getPhysicsWorld()) world->noteBody();
}

PhysicsBody* getPhysicsBody(const Node* node) {
    auto it = bodies().find(node);
    return it == bodies().end() ? nullptr : it->second.get();
}

void core::detachPhysicsBody(const Node* node) {
    auto& table = bodies();
    // Runs for each dying node, so an empty table skips the lookup.
    if (!table.empty()) table.erase(node);
}

Scene::Scene() { makeScreenSized(this); }

Scene* Scene::create() {
    auto* s = new Scene();
    s->init();
    s->autorelease();
    return s;
}

Scene* Scene::createWithPhysics() {
    auto* s = new Scene();
    // The world is in place before init, so set-up code can already find it.
    s->physics_ = std::make_unique<PhysicsWorld>();
    s->init();
    s->autorelease();
    return s;
}

Layer::Layer() { makeScreenSized(this); }

Layer* Layer::create() {
    auto* l = new Layer();
    l->init();
    l->autorelease();
    return l;
}

bool Layer::init() {
    setContentSize(Director::instance()->getVisibleSize());
    return true;
}

}  // namespace engine
