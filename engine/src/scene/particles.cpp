/*
 * Loads particle descriptions from property lists and runs them as emitters in the scene.
 * ParticleSystem::create takes a parsed Config from a cache shared by the systems, copies it into
 * its own Impl and resolves the picture there. Once the node enters the scene, the Director calls
 * update, which spawns particles at a steady rate, ages them and removes the dead. draw then turns
 * the living ones into textured quads. A system whose description could not be loaded keeps valid
 * false, and update, draw and resetSystem return at once.
 */
#include "engine/particles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <unordered_map>

#include "engine/director.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/render.h"
#include "../core/file_info.h"
#include "../core/packaged_asset.h"
#include "engine/platform.h"
#include "plist.h"

namespace engine {
namespace {

constexpr const char* kDefaultTexture = "particles/particle.png";
// A description asking for more is a typo or a hostile file; either way a frame must stay cheap.
constexpr int kMaxParticles = 5000;
constexpr float kPi = 3.14159265358979f;

struct Color4F {
    float r = 1, g = 1, b = 1, a = 1;
};

// Small, fast and the same everywhere: each system owns one, so runs are reproducible.
class Random {
public:
    // The xorshift step in next() maps zero to zero forever, so a zero seed is replaced by a fixed
    // nonzero one.
    explicit Random(uint64_t seed) : state_(seed ? seed : 0x9E3779B97F4A7C15ull) {}
    // Keeps the top 24 bits, which a float holds exactly. 0 gives -1 and 16777215 / 8388608 - 1
    // gives just under 1, so -1 can occur and 1 cannot.
    float minusOneToOne() { return float(next() >> 40) / float(1u << 23) - 1.f; }

private:
    uint64_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }
    uint64_t state_;
};

uint64_t seedFor(const std::string& name) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a: same file, same sequence
    // The unsigned char matters: a signed one would sign-extend bytes above 127, and the hash
    // would then depend on the platform's char type.
    for (unsigned char c : name) h = (h ^ c) * 1099511628211ull;
    return h;
}

// The delta fields are rates per second, fixed at birth by spawn and applied by advance.
struct Particle {
    // pos is an offset from the emitter, not a world position; draw adds the origin or the node's
    // transform.
    Vec2 pos, origin;  // origin: the emitter in design space at birth (free particles)
    Color4F color, deltaColor;
    float size = 0, deltaSize = 0;
    float rotation = 0, deltaRotation = 0;
    // Seconds left, counted down by update; the particle is dropped once this is no longer above
    // zero.
    float life = 0;
    Vec2 dir;  // gravity mode
    float radialAccel = 0, tangentialAccel = 0;
    // Both angle and degreesPerSecond hold radians here: spawn converts them so that advance can
    // pass the angle straight to cos and sin.
    float angle = 0, degreesPerSecond = 0, radius = 0, deltaRadius = 0;  // radius mode
};

}  // namespace

// Each Var field is the half-width of a random spread around its base value: life 2 with lifeVar
// 0.5 gives lifetimes from 1.5 to 2.5 seconds.
struct ParticleSystem::Config {
    enum class Mode { Gravity, Radius } mode = Mode::Gravity;
    enum class Position { Free, Relative } position = Position::Free;
    int maxParticles = 0;
    // In seconds; a negative value means emission never ends by itself.
    float duration = -1;
    float life = 1, lifeVar = 0;
    float speed = 0, speedVar = 0;
    float angle = 0, angleVar = 0;
    // A negative endSize means the particle keeps its starting size for life.
    float startSize = 0, startSizeVar = 0, endSize = -1, endSizeVar = 0;
    Color4F startColor, startColorVar, endColor, endColorVar;
    Vec2 gravity, posVar;
    float radialAccel = 0, radialAccelVar = 0, tangentialAccel = 0, tangentialAccelVar = 0;
    float maxRadius = 0, maxRadiusVar = 0, minRadius = 0, minRadiusVar = 0;
    float rotatePerSecond = 0, rotatePerSecondVar = 0;
    float spinStart = 0, spinStartVar = 0, spinEnd = 0, spinEndVar = 0;
    bool additive = false;
    std::string texture;
};

struct ParticleSystem::Impl {
    Config config;
    std::vector<Particle> particles;
    Random random{1};
    // elapsed is the time spent emitting; emitCounter is emission time not yet paid out as
    // particles.
    double elapsed = 0, emitCounter = 0;
    RefPtr<Texture2D> texture;
    bool valid = false;
};

namespace {

// A missing key or a value that is no number gives the fallback. Text that reads as a number
// counts, so a string element holding 5 gives 5.
float num(const plist::Value& d, const char* key, float fallback) {
    const double v = d.numberAt(key, fallback);
    return std::isfinite(v) ? float(v) : fallback;
}

// Reads four keys built from the stem, such as startColorRed. The fallback is 1 for base colours,
// making an absent one opaque white, and 0 for variances.
Color4F color(const plist::Value& d, const std::string& stem, float fallback) {
    return {num(d, (stem + "Red").c_str(), fallback), num(d, (stem + "Green").c_str(), fallback),
            num(d, (stem + "Blue").c_str(), fallback), num(d, (stem + "Alpha").c_str(), fallback)};
}

// Keeps the trailing slash so a name can be appended directly: "a/b/c.plist" gives "a/b/", and a
// bare name gives an empty string.
std::string folderOf(const std::string& file) {
    const size_t slash = file.find_last_of('/');
    return slash == std::string::npos ? "" : file.substr(0, slash + 1);
}

ParticleSystem::Config readConfig(const plist::Value& d) {
    ParticleSystem::Config c;
    // Just the value 1 selects radius mode; anything else, or no key, means gravity.
    c.mode = num(d, "emitterType", 0) == 1 ? ParticleSystem::Config::Mode::Radius : ParticleSystem::Config::Mode::Gravity;
    c.position = num(d, "positionType", 0) == 0 ? ParticleSystem::Config::Position::Free
                                                : ParticleSystem::Config::Position::Relative;
    // Clamped as a float before the conversion, because an int cannot hold every float. 1e9
    // becomes 5000 and -3 becomes 0, which create treats as a system that never emits.
    c.maxParticles = int(std::clamp(num(d, "maxParticles", 0), 0.f, float(kMaxParticles)));
    c.duration = num(d, "duration", -1);
    // A lifespan of zero stops update from emitting, since the interval between births is derived
    // from it.
    c.life = std::max(0.f, num(d, "particleLifespan", 1));
    c.lifeVar = num(d, "particleLifespanVariance", 0);
    c.speed = num(d, "speed", 0);
    c.speedVar = num(d, "speedVariance", 0);
    c.angle = num(d, "angle", 0);
    c.angleVar = num(d, "angleVariance", 0);
    c.startSize = num(d, "startParticleSize", 0);
    c.startSizeVar = num(d, "startParticleSizeVariance", 0);
    c.endSize = num(d, "finishParticleSize", -1);
    c.endSizeVar = num(d, "finishParticleSizeVariance", 0);
    c.startColor = color(d, "startColor", 1);
    c.startColorVar = color(d, "startColorVariance", 0);
    c.endColor = color(d, "finishColor", 1);
    c.endColorVar = color(d, "finishColorVariance", 0);
    c.gravity = Vec2(num(d, "gravityx", 0), num(d, "gravityy", 0));
    c.posVar = Vec2(num(d, "sourcePositionVariancex", 0), num(d, "sourcePositionVariancey", 0));
    c.radialAccel = num(d, "radialAcceleration", 0);
    c.radialAccelVar = num(d, "radialAccelVariance", 0);
    c.tangentialAccel = num(d, "tangentialAcceleration", 0);
    c.tangentialAccelVar = num(d, "tangentialAccelVariance", 0);
    c.maxRadius = num(d, "maxRadius", 0);
    c.maxRadiusVar = num(d, "maxRadiusVariance", 0);
    c.minRadius = num(d, "minRadius", 0);
    c.minRadiusVar = num(d, "minRadiusVariance", 0);
    c.rotatePerSecond = num(d, "rotatePerSecond", 0);
    c.rotatePerSecondVar = num(d, "rotatePerSecondVariance", 0);
    c.spinStart = num(d, "rotationStart", 0);
    c.spinStartVar = num(d, "rotationStartVariance", 0);
    c.spinEnd = num(d, "rotationEnd", 0);
    c.spinEndVar = num(d, "rotationEndVariance", 0);
    // Additive drawing needs a destination factor of exactly 1; without the key the fallback
    // leaves it off.
    c.additive = num(d, "blendFuncDestination", 771) == 1;
    c.texture = d.stringAt("textureFileName");  // as written; see pictureFor
    return c;
}

// The description's picture beside it, else through the search path, else the default dot. Asked
// on every creation: the answer depends on the search folders of the moment.
std::string pictureFor(const std::string& written, const std::string& file) {
    if (!written.empty() && !core::resolveFile(folderOf(file) + written).path.empty()) return folderOf(file) + written;
    if (!written.empty() && !core::resolveFile(written).path.empty()) return written;
    return kDefaultTexture;
}

// Parsed descriptions by full path. Levels create the same few systems on every entry; reading
// and parsing their XML each time was most of building a level.
struct KnownDescription {
    core::ReadStamp stamp;
    ParticleSystem::Config config;
};

// The function-local statics register the reset hook once, on first use. Clearing the map
// invalidates pointers handed out by description, so callers copy what they need instead of
// keeping them.
std::unordered_map<std::string, KnownDescription>& knownDescriptions() {
    static std::unordered_map<std::string, KnownDescription> known;
    static const bool hooked = [] {
        // The callback reaches the map by calling this function again, so it must not run before
        // this initialiser has finished: re-entering the initialisation of a static is undefined.
        Platform::instance().onProcessReset([] { knownDescriptions().clear(); });
        return true;
    }();
    (void)hooked;
    return known;
}

// The file's description, read again when the file changed; nullptr (and a log line) when it is
// missing or malformed.
const ParticleSystem::Config* description(const std::string& plistFile) {
    const core::ResolvedFile file = core::findPackaged("particle file", plistFile);
    if (file.path.empty()) return nullptr;
    auto& known = knownDescriptions();
    auto it = known.find(file.path);
    // A cached entry is reused only while its stamp vouches for the file as found now; otherwise
    // the file is read and parsed again.
    if (it != known.end() && it->second.stamp.vouchesFor(file.stamp)) return &it->second.config;
    auto bytes = FileUtils::instance()->getDataFromFile(file.path);
    if (!bytes) {
        logError("particle file \"%s\" cannot be read", plistFile.c_str());
        return nullptr;
    }
    // parse fills this on each of its failing paths, so an error still empty after the checks
    // below also means root holds a value.
    std::string error;
    auto root = plist::parse(bytes->data(), bytes->size(), error);
    if (root && !root->isDict()) error = "its top element is not a dict";
    if (!error.empty()) {
        logError("particle file \"%s\" is malformed: %s", plistFile.c_str(), error.c_str());
        return nullptr;
    }
    // Creates the entry or overwrites the outdated one in place. References into an unordered_map
    // survive rehashing, so the returned pointer stays good while other files are added.
    KnownDescription& entry = known[file.path];
    entry = KnownDescription{core::ReadStamp::takenNow(file.stamp), readConfig(*root)};
    return &entry.config;
}

float clamp01(float v) { return std::clamp(v, 0.f, 1.f); }

}  // namespace

ParticleSystem::ParticleSystem() : impl_(new Impl) { setAnchorPoint(Vec2(0.5f, 0.5f)); }

ParticleSystem::~ParticleSystem() { delete impl_; }

// Does not return null: on a missing or malformed description the caller gets an inert node that
// emits and draws nothing. The node is autoreleased, so the caller has to retain it or give it an
// owner.
ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    auto* ps = new ParticleSystem();
    ps->autorelease();
    ps->file_ = plistFile;
    ps->impl_->random = Random(seedFor(plistFile));
    const Config* config = description(plistFile);
    if (!config) return ps;
    ps->impl_->config = *config;
    // Written to this system's copy only; the cached Config keeps the name as written, so the next
    // creation resolves it afresh.
    ps->impl_->config.texture = pictureFor(config->texture, plistFile);
    ps->impl_->texture = TextureCache::instance().addImage(ps->impl_->config.texture);
    ps->impl_->valid = true;
    // update never lets the count pass maxParticles, so this one allocation serves for the
    // system's life.
    ps->impl_->particles.reserve(size_t(ps->impl_->config.maxParticles));
    ps->active_ = ps->impl_->config.maxParticles > 0;
    return ps;
}

size_t ParticleSystem::getParticleCount() const { return impl_->particles.size(); }

// Drops the living particles and starts emitting from time zero. The random generator is not
// reseeded, so a second run continues the sequence rather than repeating the first.
void ParticleSystem::resetSystem() {
    if (!impl_->valid) return;
    active_ = true;
    impl_->elapsed = 0;
    impl_->emitCounter = 0;
    impl_->particles.clear();
}

// Ends emission only; particles already alive go on ageing in update and being drawn until their
// life runs out.
void ParticleSystem::stopSystem() {
    active_ = false;
    impl_->elapsed = impl_->config.duration;
    impl_->emitCounter = 0;
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    // The callback holds a bare this pointer, so onExit has to unschedule it before the node can
    // go away.
    Director::instance()->scheduleUpdate(this, [this](double dt) { update(dt); });
}

void ParticleSystem::onExit() {
    Director::instance()->unscheduleUpdate(this);
    Node::onExit();
}

namespace {

// Each draw advances the system's generator, so adding, removing or moving one changes all that
// follows for the same file.
void spawn(ParticleSystem::Config& c, Random& rnd, Particle& p, Vec2 origin) {
    p.life = std::max(0.f, c.life + c.lifeVar * rnd.minusOneToOne());
    p.pos = Vec2(c.posVar.x * rnd.minusOneToOne(), c.posVar.y * rnd.minusOneToOne());
    p.origin = origin;
    // Turns a total change into a rate per second. With zero life the rates become 0 instead of
    // dividing by zero, and update removes the particle in the same call.
    const float inv = p.life > 0 ? 1.f / p.life : 0.f;
    auto vary = [&](const Color4F& base, const Color4F& var) {
        return Color4F{clamp01(base.r + var.r * rnd.minusOneToOne()), clamp01(base.g + var.g * rnd.minusOneToOne()),
                       clamp01(base.b + var.b * rnd.minusOneToOne()), clamp01(base.a + var.a * rnd.minusOneToOne())};
    };
    const Color4F start = vary(c.startColor, c.startColorVar), end = vary(c.endColor, c.endColorVar);
    p.color = start;
    // A fade from alpha 1 to 0 over 2 seconds gives a rate of -0.5.
    p.deltaColor = {(end.r - start.r) * inv, (end.g - start.g) * inv, (end.b - start.b) * inv, (end.a - start.a) * inv};
    p.size = std::max(0.f, c.startSize + c.startSizeVar * rnd.minusOneToOne());
    // The sign test looks at the described end size, before its variance. From 32 to 8 over 2
    // seconds the rate is (8 - 32) * 0.5 = -12.
    p.deltaSize = c.endSize < 0 ? 0.f : (std::max(0.f, c.endSize + c.endSizeVar * rnd.minusOneToOne()) - p.size) * inv;
    p.rotation = c.spinStart + c.spinStartVar * rnd.minusOneToOne();
    p.deltaRotation = (c.spinEnd + c.spinEndVar * rnd.minusOneToOne() - p.rotation) * inv;
    const float angle = (c.angle + c.angleVar * rnd.minusOneToOne()) * kPi / 180.f;
    if (c.mode == ParticleSystem::Config::Mode::Gravity) {
        const float speed = c.speed + c.speedVar * rnd.minusOneToOne();
        p.dir = Vec2(std::cos(angle) * speed, std::sin(angle) * speed);
        p.radialAccel = c.radialAccel + c.radialAccelVar * rnd.minusOneToOne();
        p.tangentialAccel = c.tangentialAccel + c.tangentialAccelVar * rnd.minusOneToOne();
    } else {
        // The particle starts at the max radius and ends at the min one; nothing requires max to
        // be larger, so it can also spiral outwards.
        const float startRadius = c.maxRadius + c.maxRadiusVar * rnd.minusOneToOne();
        const float endRadius = c.minRadius + c.minRadiusVar * rnd.minusOneToOne();
        p.radius = startRadius;
        p.deltaRadius = (endRadius - startRadius) * inv;
        p.angle = angle;
        p.degreesPerSecond = (c.rotatePerSecond + c.rotatePerSecondVar * rnd.minusOneToOne()) * kPi / 180.f;
    }
}

// In gravity mode the position is accumulated step by step; in radius mode it is rebuilt from
// angle and radius, which overwrites the scatter spawn gave it.
void advance(const ParticleSystem::Config& c, Particle& p, float dt) {
    if (c.mode == ParticleSystem::Config::Mode::Gravity) {
        Vec2 radial;
        const float len = p.pos.length();
        // Exactly on the emitter there is no outward direction, so the division is skipped and
        // only gravity acts.
        if (len > 0) radial = p.pos * (1.f / len);
        // The outward direction turned a quarter: (1, 0) becomes (0, 1).
        const Vec2 tangential = Vec2(-radial.y, radial.x) * p.tangentialAccel;
        const Vec2 accel = radial * p.radialAccel + tangential + c.gravity;
        // Velocity is updated first and the position then uses the new value; swapping the two
        // lines would change the paths.
        p.dir = p.dir + accel * dt;
        p.pos = p.pos + p.dir * dt;
    } else {
        p.angle += p.degreesPerSecond * dt;
        p.radius += p.deltaRadius * dt;
        // The minus signs put angle 0 on the left: radius 50 gives (-50, 0).
        p.pos = Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
    }
    p.color.r += p.deltaColor.r * dt;
    p.color.g += p.deltaColor.g * dt;
    p.color.b += p.deltaColor.b * dt;
    p.color.a += p.deltaColor.a * dt;
    p.size = std::max(0.f, p.size + p.deltaSize * dt);
    p.rotation += p.deltaRotation * dt;
}

}  // namespace

// Emits first and ages afterwards, so a newborn particle also lives through the full dt of the
// frame it was born in.
void ParticleSystem::update(double dt) {
    if (!impl_->valid || dt <= 0) return;
    Config& c = impl_->config;
    auto& particles = impl_->particles;
    if (active_ && c.maxParticles > 0 && c.life > 0) {
        // Spreads maxParticles births over one average lifetime: life 2 and 100 particles give one
        // every 0.02 s, so births and deaths roughly balance at the maximum.
        const double interval = c.life / c.maxParticles;
        impl_->emitCounter += dt;
        const Vec2 origin = convertToWorldSpace(Vec2());
        // With an interval of 0.02 and a dt of 0.05, two particles are born and about 0.01 s
        // carries over to the next frame.
        while (particles.size() < size_t(c.maxParticles) && impl_->emitCounter > interval) {
            particles.emplace_back();
            spawn(c, impl_->random, particles.back(), origin);
            impl_->emitCounter -= interval;
        }
        // While the system is full, unpaid time is capped at one interval; otherwise it would pile
        // up and burst out as soon as particles died.
        if (particles.size() >= size_t(c.maxParticles)) impl_->emitCounter = std::min(impl_->emitCounter, interval);
        impl_->elapsed += dt;
        if (c.duration >= 0 && impl_->elapsed > c.duration) stopSystem();
    }
    for (size_t i = 0; i < particles.size();) {
        Particle& p = particles[i];
        p.life -= float(dt);
        if (p.life > 0) {
            advance(c, p, float(dt));
            ++i;
        } else {
            // Fills the gap with the last particle instead of shifting the rest. The index stays
            // put so the moved particle is aged too; drawing order is not preserved.
            p = particles.back();
            particles.pop_back();
        }
    }
}

void ParticleSystem::draw(Renderer& renderer, const DrawState& state) {
    if (!impl_->valid || impl_->particles.empty() || !impl_->texture) return;
    Texture2D* texture = impl_->texture.get();
    const Rect src(0, 0, float(texture->getPixelsWide()), float(texture->getPixelsHigh()));
    const bool free = impl_->config.position == Config::Position::Free;
    for (const Particle& p : impl_->particles) {
        if (p.size <= 0) continue;
        // The quad: centred on the particle, turned by its spin (clockwise, as node rotations).
        const float rad = -p.rotation * kPi / 180.f, cs = std::cos(rad), sn = std::sin(rad);
        const float half = p.size * 0.5f;
        AffineTransform local;
        local.a = cs;
        local.b = sn;
        local.c = -sn;
        local.d = cs;
        // Moves the quad's corner back by the rotated half diagonal so its centre lands on pos:
        // size 10 without spin starts at pos - (5, 5).
        local.tx = p.pos.x - (cs * half - sn * half);
        local.ty = p.pos.y - (sn * half + cs * half);
        AffineTransform base = state.world;
        // Free particles hang on the world position the emitter had at their birth, so they stay
        // behind when it moves and ignore the node's rotation and scale. Relative ones follow the
        // node's whole transform.
        if (free) {
            base = AffineTransform::identity();
            base.tx = p.origin.x;
            base.ty = p.origin.y;
        }
        // advance lets channels drift past 0..1, and converting an out-of-range float to uint8_t
        // is undefined, hence the clamp. Fractions are cut off: 0.5 gives 127.
        const Color3B tint(uint8_t(clamp01(p.color.r) * 255.f), uint8_t(clamp01(p.color.g) * 255.f),
                           uint8_t(clamp01(p.color.b) * 255.f));
        // Scaled by the inherited opacity: alpha 0.5 under opacity 200 gives 100.
        const uint8_t alpha = uint8_t(clamp01(p.color.a) * float(state.opacity));
        renderer.drawTexture(texture, src, Size(p.size, p.size), base.concat(local), tint, alpha, false, false,
                             impl_->config.additive);
    }
}

}  // namespace engine
