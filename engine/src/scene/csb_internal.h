// The loaded, verified bytes of one scene file and its decoded timeline, shared by every tree and
// timeline made from it.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/csb.h"
#include "scene_generated.h"

namespace engine {

struct ActionTimeline::Data {
    struct Key {
        int frame = 0;
        float x = 0, y = 0;
        int i = 0;
        csb::Ease ease = csb::Ease::Linear;
    };
    struct Track {
        std::string path;
        std::vector<std::string> steps;  // path split at '/'
        csb::Prop prop = csb::Prop::Position;
        std::vector<Key> keys;  // in frame order, never empty
        std::vector<std::string> strings;
    };
    std::string file;
    double fps = 60;
    int duration = 0;
    std::vector<AnimationInfo> animations;
    std::vector<Track> tracks;
};

namespace scenefile {

// Scene trees nest at most this deep; deeper files are refused (the scene graph recurses).
constexpr int kMaxDepth = 128;

struct Loaded {
    std::string name;  // as asked for
    std::vector<uint8_t> bytes;
    const csb::Scene* scene = nullptr;  // into bytes
    std::shared_ptr<const ActionTimeline::Data> timeline;
};

// Verifies a scene file's bytes; "" when they are sound, else the reason.
std::string verify(const uint8_t* data, size_t size);
// Loads (and caches) a scene file through the search path; nullptr and `error` on failure.
std::shared_ptr<const Loaded> load(const std::string& file, std::string& error);
// Decodes the timeline of verified bytes.
std::shared_ptr<const ActionTimeline::Data> decodeTimeline(const std::string& file, const csb::Scene* scene);
// The root's name for a file: its base name without folder and extension.
std::string rootName(const std::string& file);
void clearCache();

}  // namespace scenefile
}  // namespace engine
