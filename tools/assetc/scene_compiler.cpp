/*
 * Compiles a JSON scene into a FlatBuffers scene buffer, and prints such a buffer as text.
 * parseScene walks the tree with readNode, which flattens it into SceneModel.nodes with parents
 * ahead of their children, and then reads the root's timeline; bad input ends it with a
 * SourceError that gives source and line. checkTracks is a separate step because a timeline may
 * address the tree of another scene, and it collects its errors instead of throwing. serialize
 * does no checking and relies on the ranges enforced during parsing. dump verifies a buffer before
 * reading it.
 */
#include "scene_compiler.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "flatbuffers/flatbuffers.h"

namespace assetc {
namespace {

constexpr int kMaxDepth = 128;  // the loader refuses deeper trees

// Carries the source name for messages. It holds a reference, so the string must outlive it. fail
// never returns, which lets the readers below use a value straight after its check without an
// else.
struct Context {
    const std::string& source;
    [[noreturn]] void fail(const Json& at, const std::string& message) const {
        throw SourceError(source + ":" + std::to_string(at.line) + ": " + message);
    }
    std::string where(const Json& at, const std::string& what) const {
        return source + ":" + std::to_string(at.line) + ": " + what;
    }
};

// rfind with position 0 can match only at the start, so this tests for a prefix. Such keys are
// notes in the source, skipped among node keys and throughout the timeline.
bool isComment(const std::string& key) { return key.rfind("//", 0) == 0; }

// The key serves the message only. Infinities and NaN are refused along with values of another
// type.
float number(const Context& cx, const Json& v, const std::string& key) {
    if (!v.isNumber() || !std::isfinite(v.number)) cx.fail(v, "\"" + key + "\" must be a number");
    return float(v.number);
}

int integer(const Context& cx, const Json& v, const std::string& key) {
    const float f = number(cx, v, key);
    // The limit of 1e9 keeps the cast below within a 32-bit int; converting a float outside the
    // range of int is undefined.
    if (f != std::floor(f) || std::fabs(f) > 1e9f) cx.fail(v, "\"" + key + "\" must be a whole number");
    return int(f);
}

bool boolean(const Context& cx, const Json& v, const std::string& key) {
    if (!v.isBool()) cx.fail(v, "\"" + key + "\" must be true or false");
    return v.boolean;
}

std::string text(const Context& cx, const Json& v, const std::string& key) {
    if (!v.isString()) cx.fail(v, "\"" + key + "\" must be a string");
    return v.string;
}

void pair(const Context& cx, const Json& v, const std::string& key, float& a, float& b) {
    if (!v.isArray() || v.items.size() != 2) cx.fail(v, "\"" + key + "\" must be [x, y]");
    a = number(cx, v.items[0], key);
    b = number(cx, v.items[1], key);
}

// A single number scales both axes: 2 means the same as [2, 2].
void scalePair(const Context& cx, const Json& v, float& sx, float& sy) {
    if (v.isNumber()) {
        sx = sy = number(cx, v, "scale");
        return;
    }
    pair(cx, v, "scale", sx, sy);
}

// Drops the alpha byte that parseColor adds: "#ff8000" is read as 0xFF8000FF and becomes 0xFF8000.
// An alpha given in the source is accepted but lost, as opacity has a key of its own.
uint32_t rgb(const Context& cx, const Json& v, const std::string& key) {
    return parseColor(v, cx.where(v, "\"" + key + "\"")) >> 8;
}

csb::NodeKind kindOf(const Context& cx, const Json& v) {
    static const std::map<std::string, csb::NodeKind> kinds = {
        {"node", csb::NodeKind::Node},         {"sprite", csb::NodeKind::Sprite}, {"particle", csb::NodeKind::Particle},
        {"skeleton", csb::NodeKind::Skeleton}, {"bone", csb::NodeKind::Bone},     {"text", csb::NodeKind::Text}};
    auto it = kinds.find(text(cx, v, "type"));
    if (it == kinds.end()) cx.fail(v, "unknown \"type\" \"" + v.string + "\" (node, sprite, particle, skeleton, bone, text)");
    return it->second;
}

void readNode(const Context& cx, const Json& obj, SceneModel& scene, int parent, bool isRoot);

// The node keys that only copy a checked value into one field, by the kind of value they take.
template <class Field>
using FieldTable = std::map<std::string, Field NodeModel::*>;

// Maps a JSON key to the NodeModel member it fills. A new key that needs just a type check is
// added here or in a sibling table, with no change to readNodeField.
const FieldTable<std::string> kTextFields = {{"name", &NodeModel::name},    {"picture", &NodeModel::picture},
                                              {"plist", &NodeModel::plist}, {"text", &NodeModel::text},
                                              {"font", &NodeModel::font}};
const FieldTable<bool> kFlagFields = {{"visible", &NodeModel::visible}, {"cascade", &NodeModel::cascade},
                                      {"cascadeColor", &NodeModel::cascadeColor}, {"flipX", &NodeModel::flipX},
                                      {"flipY", &NodeModel::flipY}, {"active", &NodeModel::active}};
const FieldTable<float> kNumberFields = {{"rot", &NodeModel::rot}, {"gz", &NodeModel::gz}};
const FieldTable<int> kWholeNumberFields = {{"z", &NodeModel::z}, {"tag", &NodeModel::tag}};
// Keys whose [x, y] value is spread over two members.
const std::map<std::string, std::pair<float NodeModel::*, float NodeModel::*>> kPairFields = {
    {"pos", {&NodeModel::x, &NodeModel::y}},
    {"anchor", {&NodeModel::ax, &NodeModel::ay}},
    {"size", {&NodeModel::w, &NodeModel::h}}};

// Stores the value if this table has the key, and returns false if not. read is called only on a
// match, so the value's type is checked for the one table that owns the key.
template <class Field, class Read>
bool fillFrom(const FieldTable<Field>& table, const std::string& key, NodeModel& n, Read read) {
    const auto it = table.find(key);
    if (it == table.end()) return false;
    n.*(it->second) = read();
    return true;
}

// Returns false when no table knows the key, which leaves it to readNodeField. A known key with a
// value of the wrong type throws.
bool readPlainNodeField(const Context& cx, const std::string& key, const Json& v, NodeModel& n) {
    if (const auto it = kPairFields.find(key); it != kPairFields.end()) {
        pair(cx, v, key, n.*(it->second.first), n.*(it->second.second));
        return true;
    }
    // The chain stops at the first table that has the key, so at most one reader runs.
    return fillFrom(kTextFields, key, n, [&] { return text(cx, v, key); }) ||
           fillFrom(kFlagFields, key, n, [&] { return boolean(cx, v, key); }) ||
           fillFrom(kNumberFields, key, n, [&] { return number(cx, v, key); }) ||
           fillFrom(kWholeNumberFields, key, n, [&] { return integer(cx, v, key); });
}

// Handles one key of a node: plain fields through the tables, the others by name, and anything
// unknown as an error. "shape" and "label" are let through without being read here; they take
// effect only on a sprite with "fill".
void readNodeField(const Context& cx, const std::string& key, const Json& v, NodeModel& n, PictureDesc& inlinePicture,
                   bool& hasFill) {
    // These must be let through, or they would end as unknown keys. readNode refuses a "timeline"
    // outside the root.
    if (key == "type" || key == "children" || key == "timeline") return;  // handled by the caller
    if (readPlainNodeField(cx, key, v, n)) return;
    if (key == "scale") scalePair(cx, v, n.sx, n.sy);
    else if (key == "opacity") {
        n.opacity = integer(cx, v, key);
        // nodeDef later narrows this to one byte, where 256 would turn into 0, so the range has to
        // hold from here on.
        if (n.opacity < 0 || n.opacity > 255) cx.fail(v, "\"opacity\" must be 0..255");
    } else if (key == "color") n.color = rgb(cx, v, key);
    else if (key == "fontSize") {
        n.fontSize = number(cx, v, key);
        if (n.fontSize <= 0 || n.fontSize > 512) cx.fail(v, "\"fontSize\" must be 1..512");
    } else if (key == "fill") {
        inlinePicture.rgba = parseColor(v, cx.where(v, "\"fill\""));
        // Tells readNode to add an inline picture once all keys have been read.
        hasFill = true;
    } else if (key == "shape" || key == "label") {
        // read with the inline picture below
    } else {
        cx.fail(v, "unknown node key \"" + key + "\"");
    }
}

// Adds a picture to generate for a sprite with "fill". Runs after the node's keys are read,
// because it needs the picture name, the size and the path. desc is a copy, changed freely before
// it is stored.
void readInlinePicture(const Context& cx, const Json& obj, NodeModel& n, PictureDesc desc, SceneModel& scene) {
    if (n.kind != csb::NodeKind::Sprite) cx.fail(obj, "\"fill\" belongs to sprites");
    if (n.picture.empty()) cx.fail(obj, "a sprite with \"fill\" needs its \"picture\" name");
    if (n.w <= 0 || n.h <= 0) cx.fail(obj, "a sprite with \"fill\" needs a \"size\" for its picture");
    // Set before readPictureFields, which makes the default label from the name.
    desc.name = n.picture;
    desc.where = cx.where(obj, "sprite \"" + n.path + "\"");
    readPictureFields(obj, desc, "fill");
    desc.w = int(std::lround(n.w));
    desc.h = int(std::lround(n.h));
    // The same limit as kMaxSide in pictures.cpp, written out a second time; change the two
    // together.
    if (desc.w > 4096 || desc.h > 4096) cx.fail(obj, "a picture is at most 4096 pixels wide and high");
    scene.inlinePictures.push_back(desc);
}

// Adds one node and then its children, depth first. A root with children A and C, where A holds B,
// gives the order root, A, B, C with parents -1, 0, 1, 0. A parent's index is thus smaller than
// those of its children, which dump relies on for its indentation.
void readNode(const Context& cx, const Json& obj, SceneModel& scene, int parent, bool isRoot) {
    if (!obj.isObject()) cx.fail(obj, "a node must be an object");
    NodeModel n;
    n.parent = parent;
    n.line = obj.line;
    // Read ahead of the other keys because the default anchor depends on the kind. An "anchor" key
    // in the loop below then replaces that default, wherever "type" stands in the object.
    if (const Json* t = obj.find("type")) n.kind = kindOf(cx, *t);
    const bool centred = n.kind == csb::NodeKind::Sprite || n.kind == csb::NodeKind::Particle || n.kind == csb::NodeKind::Text;
    n.ax = n.ay = centred ? 0.5f : 0.f;
    PictureDesc inlinePicture;
    bool hasFill = false;
    for (const auto& [key, v] : obj.members)
        if (!isComment(key)) readNodeField(cx, key, v, n, inlinePicture, hasFill);
    if (!isRoot && obj.find("timeline")) cx.fail(*obj.find("timeline"), "only the file's root has a \"timeline\"");
    if (isRoot) {
        n.path = "";
    } else {
        // This reference is good only until the push_back below, which may move the nodes.
        const NodeModel& p = scene.nodes[size_t(parent)];
        // The root's path is empty and its name is left out, so paths start at its children: "a",
        // then "a/b".
        n.path = p.path.empty() ? n.name : p.path + "/" + n.name;
        n.depth = p.depth + 1;
        if (n.depth > kMaxDepth) cx.fail(obj, "nodes nest deeper than " + std::to_string(kMaxDepth) + " levels");
    }
    // Tested after the loop, since "plist" may come after "type" in the source.
    if (n.kind == csb::NodeKind::Particle && n.plist.empty()) cx.fail(obj, "a particle node needs its \"plist\"");
    const std::string what = "node \"" + (n.path.empty() ? std::string("(root)") : n.path) + "\"";
    // Notes what the node uses together with its place in the source, so that a later message can
    // point at it.
    if (!n.picture.empty()) scene.pictures.push_back({n.picture, cx.where(obj, what)});
    if (!n.plist.empty()) scene.plists.push_back({n.plist, cx.where(obj, what)});
    // A text node without a font is listed with the default one, but n.font stays empty, so no
    // font is stored in the buffer.
    if (n.kind == csb::NodeKind::Text) scene.fonts.push_back({n.font.empty() ? "fonts/DejaVuSans.ttf" : n.font, cx.where(obj, what)});
    if (hasFill) readInlinePicture(cx, obj, n, inlinePicture, scene);

    // Children refer to this node by index, not by pointer, because the vector grows during the
    // recursion.
    const int index = int(scene.nodes.size());
    scene.nodes.push_back(n);
    if (parent >= 0) scene.nodes[size_t(parent)].children.push_back(index);
    if (const Json* children = obj.find("children")) {
        if (!children->isArray()) cx.fail(*children, "\"children\" must be an array of nodes");
        for (const Json& child : children->items) readNode(cx, child, scene, index, false);
    }
}

csb::Ease easeOf(const Context& cx, const Json& v) {
    static const std::map<std::string, csb::Ease> eases = {{"linear", csb::Ease::Linear}, {"step", csb::Ease::Step},
                                                           {"in", csb::Ease::In},         {"out", csb::Ease::Out},
                                                           {"inout", csb::Ease::InOut}};
    auto it = eases.find(text(cx, v, "ease"));
    if (it == eases.end()) cx.fail(v, "unknown ease \"" + v.string + "\" (linear, step, in, out, inout)");
    return it->second;
}

// Takes the keyframe list as "at" because a key string has no line of its own for the message.
csb::Prop propOf(const Context& cx, const Json& at, const std::string& key) {
    static const std::map<std::string, csb::Prop> props = {
        {"pos", csb::Prop::Position}, {"scale", csb::Prop::Scale},     {"rot", csb::Prop::Rotation},
        {"opacity", csb::Prop::Opacity}, {"visible", csb::Prop::Visible}, {"picture", csb::Prop::Picture},
        {"color", csb::Prop::Color},  {"z", csb::Prop::ZOrder}};
    auto it = props.find(key);
    if (it == props.end()) cx.fail(at, "unknown track property \"" + key + "\" (pos, scale, rot, opacity, visible, picture, color, z)");
    return it->second;
}

// Reads one keyframe. track.prop must be set already, as it decides both the value's type and its
// place: x and y for position and scale, x alone for rotation, opacity and visibility, i for z,
// colour and picture. Without a third item the ease keeps KeyModel's default.
KeyModel readKey(const Context& cx, const Json& k, TrackModel& track, const std::string& prop, SceneModel& scene) {
    if (!k.isArray() || k.items.size() < 2 || k.items.size() > 3)
        cx.fail(k, "a keyframe is [frame, value] or [frame, value, ease]");
    KeyModel key;
    key.frame = integer(cx, k.items[0], "frame");
    if (key.frame < 0) cx.fail(k, "frames start at 0");
    const Json& v = k.items[1];
    switch (track.prop) {
        case csb::Prop::Position: pair(cx, v, prop, key.x, key.y); break;
        case csb::Prop::Scale: scalePair(cx, v, key.x, key.y); break;
        case csb::Prop::Rotation: key.x = number(cx, v, prop); break;
        case csb::Prop::Opacity:
            key.x = float(integer(cx, v, prop));
            if (key.x < 0 || key.x > 255) cx.fail(v, "\"opacity\" must be 0..255");
            break;
        case csb::Prop::Visible: key.x = boolean(cx, v, prop) ? 1.f : 0.f; break;
        case csb::Prop::ZOrder: key.i = integer(cx, v, prop); break;
        // Without alpha the colour has 24 bits, so it fits an int and is never negative.
        case csb::Prop::Color: key.i = int(rgb(cx, v, prop)); break;
        case csb::Prop::Picture: {
            const std::string picture = text(cx, v, prop);
            auto it = std::find(track.strings.begin(), track.strings.end(), picture);
            // Picture keys store an index into the track's own list, where a repeated name is kept
            // once: "a", "b", "a" gives 0, 1, 0. The index is taken before push_back, which may
            // invalidate the iterator; for a new name it is already the position that name will
            // get.
            key.i = int(it - track.strings.begin());
            if (it == track.strings.end()) track.strings.push_back(picture);
            // Listed for repeated names too, since the line differs from key to key.
            scene.pictures.push_back({picture, cx.where(v, "track \"" + track.path + "\" picture")});
            break;
        }
    }
    if (k.items.size() == 3) key.ease = easeOf(cx, k.items[2]);
    return key;
}

// Members may come in any order, so the duration is settled only after the loop. Track paths are
// not looked up here; checkTracks does that.
void readTimeline(const Context& cx, const Json& tl, SceneModel& scene) {
    if (!tl.isObject()) cx.fail(tl, "\"timeline\" must be an object");
    // Set even for an empty object, so serialize then writes a timeline with no tracks.
    scene.hasTimeline = true;
    // Highest frame used by a keyframe or an animation.
    int lastFrame = 0;
    bool durationGiven = false;
    for (const auto& [key, v] : tl.members) {
        if (isComment(key)) continue;
        if (key == "fps") {
            scene.fps = number(cx, v, key);
            if (scene.fps <= 0 || scene.fps > 1000) cx.fail(v, "\"fps\" must be 1..1000");
        } else if (key == "duration") {
            scene.duration = integer(cx, v, key);
            if (scene.duration < 0) cx.fail(v, "\"duration\" must not be negative");
            durationGiven = true;
        } else if (key == "target") {
            scene.target = text(cx, v, key);
            scene.targetLine = v.line;
            if (scene.target.find('#') == std::string::npos) cx.fail(v, "\"target\" is \"<scene>.csb#<node path>\"");
        } else if (key == "animations") {
            if (!v.isObject()) cx.fail(v, "\"animations\" must be {\"name\": [first, last]}");
            for (const auto& [name, range] : v.members) {
                if (isComment(name)) continue;
                float first = 0, last = 0;
                // Reuses the [x, y] reader with the animation's name as the key, so a malformed
                // range is reported under that name.
                pair(cx, range, name, first, last);
                if (first < 0 || last < first || first != std::floor(first) || last != std::floor(last))
                    cx.fail(range, "animation \"" + name + "\" needs whole frames 0 <= first <= last");
                scene.animations.push_back({name, {int(first), int(last)}});
                lastFrame = std::max(lastFrame, int(last));
            }
        } else if (key == "tracks") {
            if (!v.isObject()) cx.fail(v, "\"tracks\" must be {\"node/path\": {\"prop\": [keyframes]}}");
            for (const auto& [path, props] : v.members) {
                if (isComment(path)) continue;
                if (!props.isObject()) cx.fail(props, "track \"" + path + "\" must be {\"prop\": [keyframes]}");
                for (const auto& [prop, keys] : props.members) {
                    if (isComment(prop)) continue;
                    TrackModel track;
                    track.path = path;
                    track.line = keys.line;
                    // Has to come before the keyframes are read, because readKey switches on it.
                    track.prop = propOf(cx, keys, prop);
                    // An empty list is refused, which is what makes keys.back() valid after the
                    // loop.
                    if (!keys.isArray() || keys.items.empty()) cx.fail(keys, "\"" + prop + "\" needs a list of keyframes");
                    for (const Json& k : keys.items) {
                        track.keys.push_back(readKey(cx, k, track, prop, scene));
                        // Frames must rise strictly, so two keys on the same frame are refused as
                        // well. The last key therefore has the track's highest frame.
                        if (track.keys.size() > 1 && track.keys.back().frame <= track.keys[track.keys.size() - 2].frame)
                            cx.fail(k, "keyframes of \"" + path + "\" " + prop + " must be in rising frame order");
                    }
                    lastFrame = std::max(lastFrame, track.keys.back().frame);
                    scene.tracks.push_back(std::move(track));
                }
            }
        } else {
            cx.fail(v, "unknown timeline key \"" + key + "\" (fps, duration, animations, tracks, target)");
        }
    }
    // Without "duration" the timeline ends at the last frame used: keys up to 40 and an animation
    // [0, 60] give 60.
    if (!durationGiven) scene.duration = lastFrame;
    if (scene.duration < lastFrame) cx.fail(tl, "\"duration\" is shorter than the frames used (" + std::to_string(lastFrame) + ")");
}

// An offset of 0 makes FlatBuffers leave the field out, and readers then get a null pointer. That
// is why dump tests strings such as name and picture before using them.
flatbuffers::Offset<flatbuffers::String> optionalString(flatbuffers::FlatBufferBuilder& b, const std::string& s) {
    return s.empty() ? 0 : b.CreateString(s);
}

}  // namespace

// Throws SourceError at the first mistake. The returned model has correct types and ranges, but
// its tracks have not yet been matched to nodes.
SceneModel parseScene(const Json& doc, const std::string& source, const std::string& runtime) {
    Context cx{source};
    if (!doc.isObject()) cx.fail(doc, "a scene source is a JSON object (the root node)");
    SceneModel scene;
    scene.source = source;
    scene.runtime = runtime;
    // The root has no parent, marked by -1, and lands at index 0.
    readNode(cx, doc, scene, -1, true);
    scene.nodes[0].name = "";  // the loader names the root after the file
    // False when the file holds the root alone, as a file with just a timeline does.
    scene.hasTree = scene.nodes.size() > 1;
    if (const Json* tl = doc.find("timeline")) readTimeline(cx, *tl, scene);
    return scene;
}

// Follows names separated by "/" down from the node "from" and returns the node's index, or -1
// when a step has no match. An empty path gives "from" itself. Among siblings with the same name
// the first one wins.
int resolvePath(const SceneModel& scene, int from, const std::string& path) {
    int node = from;
    size_t start = 0;
    // With "a/b" the steps are "a" at 0 and "b" at 2; start then becomes 4, past the size of 3,
    // and the loop ends. Because of "<=", a trailing slash asks for a child with an empty name.
    while (!path.empty() && start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        const std::string step = path.substr(start, slash - start);
        int found = -1;
        for (int child : scene.nodes[size_t(node)].children)
            if (scene.nodes[size_t(child)].name == step) {
                found = child;
                break;
            }
        if (found < 0) return -1;
        node = found;
        start = slash + 1;
    }
    return node;
}

// Matches the tracks of timeline against tree, with paths relative to node "from". Both arguments
// may be the same model, and comparing their addresses picks the wording of the message. Problems
// are appended to errors, so one run reports them all.
void checkTracks(const SceneModel& timeline, const SceneModel& tree, int from, std::vector<std::string>& errors) {
    for (const TrackModel& track : timeline.tracks) {
        const int node = resolvePath(tree, from, track.path);
        const std::string at = timeline.source + ":" + std::to_string(track.line) + ": ";
        if (node < 0) {
            errors.push_back(at + "track \"" + track.path + "\" names no node" +
                             (&tree == &timeline ? std::string(" of this file")
                                                 : " under \"" + timeline.target + "\" (" + tree.source + ")"));
            // node is -1 here and must not reach the index below.
            continue;
        }
        if (track.prop == csb::Prop::Picture && tree.nodes[size_t(node)].kind != csb::NodeKind::Sprite)
            errors.push_back(at + "track \"" + track.path + "\" changes the picture of a node that is no sprite");
    }
}

namespace {

// Writes one node. Path, depth and children stay out of the buffer; the tree is stored through the
// parent index alone.
flatbuffers::Offset<csb::NodeDef> nodeDef(flatbuffers::FlatBufferBuilder& b, const NodeModel& n) {
    // Strings must be finished before NodeDefBuilder starts, since FlatBuffers does not allow
    // another object to be built while a table is open.
    auto name = optionalString(b, n.name), picture = optionalString(b, n.picture), plist = optionalString(b, n.plist),
         txt = optionalString(b, n.text), font = optionalString(b, n.font);
    csb::NodeDefBuilder nb(b);
    nb.add_kind(n.kind);
    nb.add_parent(n.parent);
    nb.add_name(name);
    nb.add_tag(n.tag);
    nb.add_x(n.x);
    nb.add_y(n.y);
    nb.add_anchor_x(n.ax);
    nb.add_anchor_y(n.ay);
    nb.add_width(n.w);
    nb.add_height(n.h);
    nb.add_scale_x(n.sx);
    nb.add_scale_y(n.sy);
    nb.add_rotation(n.rot);
    nb.add_visible(n.visible);
    // Loses nothing, because readNodeField has kept opacity within 0..255.
    nb.add_opacity(uint8_t(n.opacity));
    nb.add_cascade_opacity(n.cascade);
    nb.add_cascade_color(n.cascadeColor);
    nb.add_color(n.color);
    nb.add_z(n.z);
    nb.add_global_z(n.gz);
    nb.add_picture(picture);
    nb.add_plist(plist);
    nb.add_active(n.active);
    nb.add_text(txt);
    nb.add_font(font);
    nb.add_font_size(n.fontSize);
    nb.add_flip_x(n.flipX);
    nb.add_flip_y(n.flipY);
    return nb.Finish();
}

// Keys are structs stored inline in their vector, while path and strings are separate objects that
// must exist before the track's table.
flatbuffers::Offset<csb::Track> trackDef(flatbuffers::FlatBufferBuilder& b, const TrackModel& t) {
    std::vector<csb::Key> keys;
    for (const KeyModel& k : t.keys) keys.emplace_back(k.frame, k.x, k.y, k.i, k.ease);
    auto path = b.CreateString(t.path);
    auto keyVector = b.CreateVectorOfStructs(keys);
    flatbuffers::Offset<flatbuffers::Vector<flatbuffers::Offset<flatbuffers::String>>> strings = 0;
    // Only picture tracks collect strings; for other tracks the offset stays 0 and the field is
    // absent.
    if (!t.strings.empty()) strings = b.CreateVectorOfStrings(t.strings);
    return csb::CreateTrack(b, path, t.prop, keyVector, strings);
}

// A scene without a timeline stores none (offset 0).
flatbuffers::Offset<csb::Timeline> timelineDef(flatbuffers::FlatBufferBuilder& b, const SceneModel& scene) {
    if (!scene.hasTimeline) return 0;
    std::vector<flatbuffers::Offset<csb::Anim>> anims;
    // CreateString finishes as an argument before CreateAnim opens its table, so the two do not
    // nest.
    for (const auto& [name, range] : scene.animations)
        anims.push_back(csb::CreateAnim(b, b.CreateString(name), range.first, range.second));
    std::vector<flatbuffers::Offset<csb::Track>> tracks;
    for (const TrackModel& t : scene.tracks) tracks.push_back(trackDef(b, t));
    auto animVector = b.CreateVector(anims);
    auto trackVector = b.CreateVector(tracks);
    return csb::CreateTimeline(b, scene.fps, scene.duration, animVector, trackVector);
}

}  // namespace

// Writes the nodes in model order, which keeps their parent indices valid, and then the timeline.
// The rest of the model, such as the target, the inline pictures and the lists of used files, is
// not stored.
std::vector<uint8_t> serialize(const SceneModel& scene) {
    flatbuffers::FlatBufferBuilder b(1024);
    std::vector<flatbuffers::Offset<csb::NodeDef>> nodes;
    nodes.reserve(scene.nodes.size());
    for (const NodeModel& n : scene.nodes) nodes.push_back(nodeDef(b, n));
    auto nodeVector = b.CreateVector(nodes);
    const flatbuffers::Offset<csb::Timeline> timeline = timelineDef(b, scene);
    auto root = csb::CreateScene(b, 1, nodeVector, timeline);
    csb::FinishSceneBuffer(b, root);
    // Copied out because the builder frees its memory when the function returns.
    return std::vector<uint8_t>(b.GetBufferPointer(), b.GetBufferPointer() + b.GetSize());
}

namespace {
// A name's position must equal the enum's value, so a new kind needs its name at the matching
// place and a larger bound. The unsigned cast makes a negative value large, so a single comparison
// covers both ends.
const char* kindName(csb::NodeKind k) {
    static const char* names[] = {"node", "sprite", "particle", "skeleton", "bone", "text"};
    return unsigned(k) < 6 ? names[unsigned(k)] : "?";
}
// Tied to the values of csb::Prop in the same way; an unknown value prints "?".
const char* propName(csb::Prop p) {
    static const char* names[] = {"pos", "scale", "rot", "opacity", "visible", "picture", "color", "z"};
    return unsigned(p) < 8 ? names[unsigned(p)] : "?";
}
}  // namespace

// Returns a readable listing, or a one-line message when the data does not verify; it does not
// throw for bad data.
std::string dump(const uint8_t* data, size_t size) {
    std::ostringstream out;
    // Accepts tables nested up to 16 deep and at most 4,000,000 of them.
    flatbuffers::Verifier verifier(data, size, 16, 4000000);
    // The size test has to come first, because the identifier is read from bytes 4 to 7.
    if (size < 8 || !flatbuffers::BufferHasIdentifier(data, csb::SceneIdentifier()) || !csb::VerifySceneBuffer(verifier))
        return "not a sound scene file\n";
    const csb::Scene* scene = csb::GetScene(data);
    // Depth by node index, filled as the nodes are printed.
    std::vector<int> depth;
    for (const csb::NodeDef* n : *scene->nodes()) {
        // A node whose parent is negative or not yet printed gets depth 0. For parents -1, 0, 1, 0
        // the depths are 0, 1, 2, 1.
        const int d = n->parent() < 0 || size_t(n->parent()) >= depth.size() ? 0 : depth[size_t(n->parent())] + 1;
        depth.push_back(d);
        out << std::string(size_t(d) * 2, ' ') << kindName(n->kind()) << " \"" << (n->name() ? n->name()->str() : "")
            << "\" pos (" << n->x() << ", " << n->y() << ")";
        // From here on, values are printed only where they differ from the usual ones, which keeps
        // plain nodes short.
        if (n->width() || n->height()) out << " size (" << n->width() << ", " << n->height() << ")";
        if (n->scale_x() != 1 || n->scale_y() != 1) out << " scale (" << n->scale_x() << ", " << n->scale_y() << ")";
        if (n->rotation()) out << " rot " << n->rotation();
        if (!n->visible()) out << " hidden";
        if (n->opacity() != 255) out << " opacity " << int(n->opacity());
        if (n->z()) out << " z " << n->z();
        if (n->global_z()) out << " gz " << n->global_z();
        if (n->picture()) out << " picture " << n->picture()->str();
        if (n->plist()) out << " plist " << n->plist()->str();
        out << "\n";
    }
    if (const csb::Timeline* tl = scene->timeline()) {
        out << "timeline fps " << tl->fps() << " duration " << tl->duration() << "\n";
        // The vectors may be absent even in a buffer that verifies, so they are tested before the
        // loops.
        if (tl->anims())
            for (const csb::Anim* a : *tl->anims())
                out << "  animation \"" << a->name()->str() << "\" " << a->first() << ".." << a->last() << "\n";
        if (tl->tracks())
            for (const csb::Track* t : *tl->tracks())
                out << "  track \"" << (t->path() ? t->path()->str() : "") << "\" " << propName(t->prop()) << " "
                    << t->keys()->size() << " keys\n";
    }
    return out.str();
}

}  // namespace assetc
