// Scene files (".csb"): our compiled binary scene format. A file holds a node tree and its
// timeline. CSLoader builds the tree and, separately, the timeline object that a node runs.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/actions.h"
#include "engine/sprite.h"

namespace engine {

// A bone of a skeleton: a plain node in the tree that can be found by name and shown or hidden.
class BoneNode : public Node {
public:
    static BoneNode* create();
    std::string getDescription() const override { return "BoneNode"; }
};

// The root of a skeleton; its bones are BoneNode descendants.
class SkeletonNode : public Node {
public:
    static SkeletonNode* create();
    std::string getDescription() const override { return "SkeletonNode"; }
    BoneNode* getBoneNode(const std::string& name) const;  // any depth
};

struct AnimationInfo {
    std::string name;
    int startIndex = 0;
    int endIndex = 0;
};

// A timeline is an action of the node that runs it; its tracks drive the nodes of that node's
// subtree, bound by name path relative to it. Stopping the node's actions stops it.
class ActionTimeline : public Action {
public:
    std::string getDescription() const { return "ActionTimeline"; }
    // Apply the state of `frame`, then pause.
    void gotoFrameAndPause(int frame);
    // Play from `start` (to the last frame of the timeline when end < 0).
    void gotoFrameAndPlay(int start, bool loop);
    void gotoFrameAndPlay(int start, int end, bool loop);
    // Play a named animation once (then rest on its last frame) or looping. Replaces the one
    // playing. An unknown name is an error in the log naming the file and the animation (and a
    // failed check in strict mode); the timeline of a missing file plays nothing, quietly.
    void play(const std::string& animationName, bool loop);
    void pause() { playing_ = false; }
    void resume() { playing_ = true; }
    bool isPlaying() const { return playing_; }
    int getCurrentFrame() const { return currentFrame_; }
    int getStartFrame() const { return startFrame_; }
    int getEndFrame() const { return endFrame_; }
    int getDuration() const { return duration_; }
    double getFrameRate() const { return frameRate_; }
    bool IsAnimationInfoExists(const std::string& name) const { return animations_.count(name) != 0; }
    const AnimationInfo* getAnimationInfo(const std::string& name) const;
    const std::string& getCurrentAnimationName() const { return currentAnimation_; }
    const std::string& getFileName() const { return file_; }

    // Action
    void startWithTarget(Node* target) override;
    double step(double dt) override;
    bool isDone() const override { return false; }
    void stop() override;
    ~ActionTimeline() override;

    struct Data;  // the file's tracks (shared between timelines of the same file)
    // A track's keys around the last frame applied, ready to interpolate: a playing timeline
    // stays inside one segment for many frames, and then needs neither a search nor the file's
    // tracks.
    struct Drive {
        Node* node = nullptr;
        int from = 1, to = 0;  // the frames [from, to) the segment covers; empty: not found yet
        int span = 0;          // frames from the key in force to the next (0: the value holds)
        float x = 0, y = 0, dx = 0, dy = 0;  // the key's values and the change to the next key
        uint32_t key = 0;                    // index of the key in force
        uint8_t prop = 0, ease = 0;
    };

    // The nodes the tracks drive on the running node (nullptr: a track whose path is missing).
    const std::vector<Node*>& getBoundNodes() const { return boundNodes_; }

private:
    friend class CSLoader;
    ActionTimeline() = default;
    void applyFrame(int frame);
    void bindTracks();
    void unbindTracks();
    void startRange(int start, int end, bool loop);

    std::string file_;
    std::shared_ptr<const Data> data_;
    std::map<std::string, AnimationInfo> animations_;
    // Per track, resolved against the running node. Descendants are retained so that a node
    // taken out of the subtree while the timeline runs is never a dangling pointer; the running
    // node itself is not (it owns the timeline).
    std::vector<Node*> boundNodes_;
    std::vector<Drive> drives_;  // per track, beside boundNodes_
    bool applyOnStart_ = false;  // a frame was set before the timeline ran on a node
    bool fileMissing_ = false;   // made for a file the search path did not find
    double frameRate_ = 60;
    int duration_ = 0;
    bool playing_ = false;
    bool loop_ = false;
    double frameTime_ = 0;  // fractional current frame
    int currentFrame_ = 0, startFrame_ = 0, endFrame_ = 0;
    std::string currentAnimation_;
};

class CSLoader {
public:
    // The node tree of a file (its root named after the file: "rateusland" for "rateusland.csb").
    // A missing or malformed file yields an empty node of that name and a clear log line (a
    // missing one stops a strict run).
    static Node* createNode(const std::string& file);
    static ActionTimeline* createTimeline(const std::string& file);
    // Strict mode (tests, debug runs): a lookup of a missing node or animation, and any packaged
    // asset (scene file, picture, sprite sheet or frame, particle file, font, sound) that the
    // search path does not find, is a fatal error.
    // Without a call (or after resetStrict) it follows the Platform setting "assets.strict" == "1".
    static void setStrict(bool strict);
    static void resetStrict();
    static bool isStrict();
    // The last error (empty when the last load succeeded).
    static const std::string& lastError();
    static void clearCache();
};

// Named lookup that fails loudly in strict mode (naming the parent and the name).
Node* requireChild(Node* parent, const std::string& name);

}  // namespace engine
