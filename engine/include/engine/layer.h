// Layers, scenes (with an optional physics world), and the physics stand-ins the game registers.
#pragma once
#include <functional>
#include <memory>

#include "engine/node.h"

namespace engine {

class PhysicsBody : public Ref {
public:
    // An edge box of the given size around the body's node (no simulation runs).
    static PhysicsBody* createEdgeBox(const Size& size, float density, float restitution, float friction,
                                      float border = 1.f, Vec2 offset = {});
    Size size;
    float density = 0, restitution = 0, friction = 0, border = 1;
    Vec2 offset;
    bool isEdgeBox = false;
};

class PhysicsWorld {
public:
    // Registration only; the game's rules never use the simulation.
    bool hasEdgeBodies() const { return bodies_ > 0; }
    void noteBody() { ++bodies_; }

private:
    int bodies_ = 0;
};

class Scene : public Node {
public:
    static Scene* create();
    static Scene* createWithPhysics();
    std::string getDescription() const override { return "Scene"; }
    PhysicsWorld* getPhysicsWorld() const { return physics_.get(); }

protected:
    Scene();
    std::unique_ptr<PhysicsWorld> physics_;
};

class Layer : public Node {
public:
    static Layer* create();
    bool init() override;  // sets the content size to the design size
    std::string getDescription() const override { return "Layer"; }

protected:
    Layer();
};

// Physics body attachment lives on the node that carries it.
void setPhysicsBody(Node* node, PhysicsBody* body);
PhysicsBody* getPhysicsBody(const Node* node);

}  // namespace engine
