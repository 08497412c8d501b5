// Scene sources (JSON) to compiled scene files (".csb").
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "json.h"
#include "pictures.h"
#include "scene_generated.h"

namespace assetc {

struct NodeModel {
    csb::NodeKind kind = csb::NodeKind::Node;
    int parent = -1;
    std::string name, path;  // path: names from the root joined by '/', "" for the root
    int line = 0, depth = 0;
    int tag = -1;
    float x = 0, y = 0, ax = 0, ay = 0, w = 0, h = 0, sx = 1, sy = 1, rot = 0;
    bool visible = true, cascade = true, cascadeColor = false, flipX = false, flipY = false, active = true;
    int opacity = 255;
    uint32_t color = 0xFFFFFF;
    int z = 0;
    float gz = 0;
    std::string picture, plist, text, font;
    float fontSize = 12;
    std::vector<int> children;
};

struct KeyModel {
    int frame = 0;
    float x = 0, y = 0;
    int i = 0;
    csb::Ease ease = csb::Ease::Linear;
};

struct TrackModel {
    std::string path;
    csb::Prop prop = csb::Prop::Position;
    std::vector<KeyModel> keys;
    std::vector<std::string> strings;
    int line = 0;
};

struct Reference {
    std::string name;   // the runtime file referred to
    std::string where;  // "file:line: node \"a/b\""
};

struct SceneModel {
    std::string source;   // source path for messages
    std::string runtime;  // "promotion/BigBannerland.csb"
    std::vector<NodeModel> nodes;  // parents before children; [0] is the root
    bool hasTree = false;          // the source declares nodes (beyond the bare root)
    bool hasTimeline = false;
    float fps = 60;
    int duration = 0;
    std::vector<std::pair<std::string, std::pair<int, int>>> animations;
    std::vector<TrackModel> tracks;
    std::string target;  // "mainMenu.csb#playBtn"
    int targetLine = 0;
    std::vector<PictureDesc> inlinePictures;
    std::vector<Reference> pictures, plists, fonts;
};

SceneModel parseScene(const Json& doc, const std::string& source, const std::string& runtime);
// The node that a timeline path names, starting at node `from`; -1 when none.
int resolvePath(const SceneModel& scene, int from, const std::string& path);
// Checks every track path against `tree` from node `from`; errors as "file:line: message".
void checkTracks(const SceneModel& timeline, const SceneModel& tree, int from, std::vector<std::string>& errors);
std::vector<uint8_t> serialize(const SceneModel& scene);
// Human-readable listing of a compiled file (for `assetc dump`).
std::string dump(const uint8_t* data, size_t size);

}  // namespace assetc
