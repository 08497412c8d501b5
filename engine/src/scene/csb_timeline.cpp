#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "engine/csb.h"
#include "engine/log.h"
#include "csb_internal.h"

namespace engine {
namespace {

using Key = ActionTimeline::Data::Key;
using Track = ActionTimeline::Data::Track;

// Below this a frame counter that should sit on a whole frame is taken to be on it (1/60 s steps
// do not add up exactly).
constexpr double kFrameEpsilon = 1e-4;

[[gnu::always_inline]] inline float eased(csb::Ease ease, float t) {
    switch (ease) {
        case csb::Ease::Step: return 0.f;
        case csb::Ease::In: return t * t;
        case csb::Ease::Out: return 1.f - (1.f - t) * (1.f - t);
        case csb::Ease::InOut: return t < 0.5f ? 2.f * t * t : 1.f - 2.f * (1.f - t) * (1.f - t);
        case csb::Ease::Linear: break;
    }
    return t;
}

bool alwaysSteps(csb::Prop prop) {
    return prop == csb::Prop::Visible || prop == csb::Prop::Picture || prop == csb::Prop::ZOrder;
}

// The keyframe in force at `frame` and the fraction of the way to the next one. `cursor` is where
// the track's previous frame was found: a playing timeline moves on by at most one key per frame,
// so that guess is right nearly always; a jump (a loop's wrap, a goto) searches.
const Key& segmentAt(const Track& track, int frame, uint32_t& cursor, const Key*& next, float& t) {
    const auto& keys = track.keys;
    const size_t count = keys.size();
    size_t k = cursor < count ? cursor : 0;
    if (keys[k].frame > frame || (k + 2 < count && keys[k + 2].frame <= frame)) {
        const auto after = std::upper_bound(keys.begin(), keys.end(), frame,
                                            [](int f, const Key& key) { return f < key.frame; });
        k = after == keys.begin() ? 0 : size_t(after - keys.begin()) - 1;
    } else if (k + 1 < count && keys[k + 1].frame <= frame) {
        ++k;
    }
    cursor = uint32_t(k);
    next = nullptr;
    t = 0.f;
    const Key& key = keys[k];
    if (frame < key.frame) return key;  // before the first key
    if (k + 1 < count && !alwaysSteps(track.prop)) {
        next = &keys[k + 1];
        t = eased(key.ease, float(frame - key.frame) / float(next->frame - key.frame));
    }
    return key;
}

float mix(float a, float b, float t) { return a + (b - a) * t; }

// Clamped before the conversion: a corrupt file may hold any float here. Rounds half away from
// zero like lround, without its library call (this runs for every colour and opacity track).
uint8_t toChannel(float v) {
    if (!std::isfinite(v)) return 0;
    const float clamped = std::clamp(v, 0.f, 255.f);
    const int whole = int(clamped);  // exact: the fraction below is representable
    // Without a branch: which side of one half the fraction falls on is anyone's guess.
    return uint8_t(whole + int(clamped - float(whole) >= 0.5f));
}

uint8_t mixChannel(int a, int b, float t) { return toChannel(mix(float(a), float(b), t)); }

void applyTrack(const Track& track, Node* node, int frame, uint32_t& cursor) {
    const Key* next = nullptr;
    float t = 0;
    const Key& key = segmentAt(track, frame, cursor, next, t);
    const Key& to = next ? *next : key;
    switch (track.prop) {
        case csb::Prop::Position: node->setPosition(mix(key.x, to.x, t), mix(key.y, to.y, t)); break;
        case csb::Prop::Scale: node->setScale(mix(key.x, to.x, t), mix(key.y, to.y, t)); break;
        case csb::Prop::Rotation: node->setRotation(mix(key.x, to.x, t)); break;
        case csb::Prop::Opacity: node->setOpacity(toChannel(mix(key.x, to.x, t))); break;
        case csb::Prop::Visible: node->setVisible(key.x != 0.f); break;
        case csb::Prop::ZOrder:
            if (node->getLocalZOrder() != key.i) node->setLocalZOrder(key.i);
            break;
        case csb::Prop::Color: {
            const int a = key.i, b = to.i;
            node->setColor(Color3B(mixChannel((a >> 16) & 255, (b >> 16) & 255, t),
                                   mixChannel((a >> 8) & 255, (b >> 8) & 255, t), mixChannel(a & 255, b & 255, t)));
            break;
        }
        case csb::Prop::Picture:
            if (auto* sprite = dynamic_cast<Sprite*>(node)) {
                const std::string& picture = track.strings[size_t(key.i)];
                if (sprite->getPictureName() != picture) sprite->setTexture(picture);
            }
            break;
    }
}

using Drive = ActionTimeline::Drive;

// Finds the segment `frame` falls in and keeps what interpolating inside it needs.
void seekSegment(const Track& track, int frame, Drive& d) {
    const Key* next = nullptr;
    float t = 0;
    const Key& key = segmentAt(track, frame, d.key, next, t);
    const auto& keys = track.keys;
    const bool beforeFirst = frame < key.frame;
    d.from = beforeFirst ? std::numeric_limits<int>::min() : key.frame;
    d.to = beforeFirst ? key.frame : d.key + 1 < keys.size() ? keys[d.key + 1].frame : std::numeric_limits<int>::max();
    d.span = next ? next->frame - key.frame : 0;
    const Key& to = next ? *next : key;
    d.x = key.x;
    d.y = key.y;
    d.dx = to.x - key.x;
    d.dy = to.y - key.y;
    d.ease = uint8_t(key.ease);
}

// The same values as applyTrack, from the segment kept in `d`.
void applyDrive(const Track& track, Drive& d, int frame) {
    if (frame < d.from || frame >= d.to) seekSegment(track, frame, d);
    const float t = d.span ? eased(csb::Ease(d.ease), float(frame - d.from) / float(d.span)) : 0.f;
    switch (csb::Prop(d.prop)) {
        case csb::Prop::Position: d.node->setPosition(d.x + d.dx * t, d.y + d.dy * t); break;
        case csb::Prop::Scale: d.node->setScale(d.x + d.dx * t, d.y + d.dy * t); break;
        case csb::Prop::Rotation: d.node->setRotation(d.x + d.dx * t); break;
        case csb::Prop::Opacity: d.node->setOpacity(toChannel(d.x + d.dx * t)); break;
        case csb::Prop::Visible: d.node->setVisible(d.x != 0.f); break;
        default: applyTrack(track, d.node, frame, d.key); break;  // colours, z-orders, pictures: rare
    }
}

Node* resolve(Node* root, const std::vector<std::string>& steps) {
    Node* node = root;
    for (const std::string& step : steps) {
        node = node->getChildByName(step);
        if (!node) return nullptr;
    }
    return node;
}

}  // namespace

ActionTimeline::~ActionTimeline() { unbindTracks(); }

const AnimationInfo* ActionTimeline::getAnimationInfo(const std::string& name) const {
    auto it = animations_.find(name);
    return it == animations_.end() ? nullptr : &it->second;
}

void ActionTimeline::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    bindTracks();
    if (applyOnStart_) {
        applyOnStart_ = false;
        applyFrame(currentFrame_);
    }
}

void ActionTimeline::bindTracks() {
    unbindTracks();
    if (!data_ || !target_) return;
    boundNodes_.reserve(data_->tracks.size());
    drives_.reserve(data_->tracks.size());
    for (const Track& track : data_->tracks) {
        Node* node = resolve(target_, track.steps);
        if (!node)
            logError("scene file \"%s\": timeline track \"%s\" finds no node under \"%s\"", file_.c_str(),
                     track.path.c_str(), target_->getName().c_str());
        if (node && node != target_) node->retain();
        boundNodes_.push_back(node);
        Drive drive;
        drive.node = node;
        drive.prop = uint8_t(track.prop);
        drives_.push_back(drive);
    }
}

void ActionTimeline::unbindTracks() {
    for (Node* node : boundNodes_)
        if (node && node != target_) node->release();
    boundNodes_.clear();
    drives_.clear();
}

void ActionTimeline::stop() {
    unbindTracks();
    playing_ = false;
    Action::stop();
}

void ActionTimeline::applyFrame(int frame) {
    if (!data_ || !target_) {
        applyOnStart_ = true;
        return;
    }
    // Big panels drive more nodes than the caches hold: ask for the nodes a few tracks ahead
    // while the current ones are computed.
    constexpr size_t kLookAhead = 8;
    const Track* tracks = data_->tracks.data();
    Drive* drives = drives_.data();
    const size_t count = drives_.size();
    for (size_t i = 0; i < count; ++i) {
        if (i + kLookAhead < count) __builtin_prefetch(drives[i + kLookAhead].node);
        if (drives[i].node) applyDrive(tracks[i], drives[i], frame);
    }
}

void ActionTimeline::startRange(int start, int end, bool loop) {
    startFrame_ = std::clamp(start, 0, duration_);
    endFrame_ = std::clamp(end < 0 ? duration_ : end, startFrame_, duration_);
    loop_ = loop;
    frameTime_ = startFrame_;
    currentFrame_ = startFrame_;
    playing_ = true;
    applyFrame(currentFrame_);
}

void ActionTimeline::gotoFrameAndPause(int frame) {
    currentFrame_ = std::clamp(frame, 0, duration_);
    frameTime_ = currentFrame_;
    playing_ = false;
    applyFrame(currentFrame_);
}

void ActionTimeline::gotoFrameAndPlay(int start, bool loop) { gotoFrameAndPlay(start, -1, loop); }

void ActionTimeline::gotoFrameAndPlay(int start, int end, bool loop) {
    currentAnimation_.clear();
    startRange(start, end, loop);
}

void ActionTimeline::play(const std::string& animationName, bool loop) {
    const AnimationInfo* info = getAnimationInfo(animationName);
    if (!info && fileMissing_) return;  // the stand-in of a missing file, which was said already
    if (!info) {
        const std::string message =
            "scene file \"" + file_ + "\" has no animation \"" + animationName + "\"";
        logError("%s", message.c_str());
        if (CSLoader::isStrict()) throw std::runtime_error(message);
        return;
    }
    currentAnimation_ = animationName;
    startRange(info->startIndex, info->endIndex, loop);
}

double ActionTimeline::step(double dt) {
    if (!playing_ || !data_) return 0;
    frameTime_ += dt * frameRate_;
    if (loop_) {
        // In doubles: a scene file may claim frames up to the largest int.
        const double span = double(endFrame_) - startFrame_ + 1;
        if (frameTime_ + kFrameEpsilon >= double(endFrame_) + 1) {
            double wrapped = std::fmod(frameTime_ - startFrame_, span);
            if (span - wrapped < kFrameEpsilon) wrapped = 0;
            frameTime_ = startFrame_ + wrapped;
        }
    } else if (frameTime_ + kFrameEpsilon >= endFrame_) {
        frameTime_ = endFrame_;
        playing_ = false;
    }
    const int frame = int(std::clamp(std::floor(frameTime_ + kFrameEpsilon), double(startFrame_), double(endFrame_)));
    if (frame != currentFrame_ || !playing_) {
        currentFrame_ = frame;
        applyFrame(frame);
    }
    return 0;
}

}  // namespace engine
