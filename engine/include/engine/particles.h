// Particle systems from ".plist" emitter descriptions (gravity and radius modes), simulated each
// frame and drawn as textured quads.
#pragma once
#include <string>
#include <vector>

#include "engine/sprite.h"

namespace engine {

class ParticleSystem : public Node {
public:
    // A missing or malformed file gives an inactive system and a log line naming the file (a
    // missing one stops a strict run).
    static ParticleSystem* create(const std::string& plistFile);
    std::string getDescription() const override { return "ParticleSystem"; }
    void resetSystem();  // restart emitting from zero
    void stopSystem();   // stop emitting; live particles fade out by their life
    bool isActive() const { return active_; }
    size_t getParticleCount() const;
    const std::string& getFileName() const { return file_; }
    void update(double dt);  // advanced by the director each frame while running
    void draw(Renderer& renderer, const DrawState& state) override;
    void onEnter() override;
    void onExit() override;
    ~ParticleSystem() override;

    struct Config;

protected:
    ParticleSystem();
    std::string file_;
    bool active_ = false;
    struct Impl;
    Impl* impl_ = nullptr;
};
using ParticleSystemQuad = ParticleSystem;

}  // namespace engine
