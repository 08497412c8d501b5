/*
 * Turns compiled scene files into node trees and animation timelines. Creating either one goes
 * through a shared load step, which resolves the name, reuses a cached result while its stamp
 * still holds, and otherwise reads, verifies and decodes the bytes. Verification must come before
 * everything else: the decoding and tree building dereference names, keys and parent indices
 * without checking them again. A failed load still gives the caller a usable empty object, and the
 * reason is kept in one process-wide error text that the next successful creation clears.
 */
#include <cmath>
#include <map>
#include <stdexcept>

#include "engine/csb.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/particles.h"
#include "engine/platform.h"
#include "engine/ui.h"
#include "../core/file_info.h"
#include "../core/packaged_asset.h"
#include "csb_internal.h"

namespace engine {
namespace {

struct CacheEntry {
    core::ReadStamp stamp;
    std::shared_ptr<const scenefile::Loaded> loaded;
};

// A function-local static is built on first use, so a load that runs during another file's static
// initialisation still finds a constructed map. Keys are resolved paths, not the names asked for.
std::map<std::string, CacheEntry>& cache() {
    static std::map<std::string, CacheEntry> entries;
    return entries;
}

std::string& lastErrorText() {
    static std::string text;
    return text;
}

int& strictOverride() {
    static int value = -1;  // -1: follow the "assets.strict" setting
    return value;
}

// Called on each load; the flag keeps the reset hook from being registered more than once.
void forgetOnProcessReset() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    Platform::instance().onProcessReset([] { scenefile::clearCache(); });
}

// The unsigned cast folds two checks into one: a negative value such as -1 becomes a huge number
// and fails the same comparison as a value past the maximum.
template <class E>
bool enumInRange(E e, E max) {
    return static_cast<unsigned>(e) <= static_cast<unsigned>(max);
}

// Checks what the FlatBuffers verifier can't know: that the flat node list forms one tree. Node 0
// must be the root with parent -1, and every later node must name a parent with a smaller index.
// That order rules out cycles and lets buildTree attach children in a single pass.
std::string verifyNodes(const csb::Scene* scene) {
    const auto* nodes = scene->nodes();
    if (!nodes || nodes->size() == 0) return "has no root node";
    std::vector<int> depth(nodes->size(), 0);
    for (flatbuffers::uoffset_t i = 0; i < nodes->size(); ++i) {
        const csb::NodeDef* n = nodes->Get(i);
        if (!n) return "is corrupt (node " + std::to_string(i) + " missing)";
        if (!enumInRange(n->kind(), csb::NodeKind::MAX)) return "is corrupt (node " + std::to_string(i) + " has an unknown kind)";
        const int parent = n->parent();
        if (i == 0 ? parent != -1 : parent < 0 || parent >= int(i))
            return "is corrupt (node " + std::to_string(i) + " has a bad parent)";
        if (i > 0) {
            // The parent's depth is already final because its index is smaller. The root has depth
            // 0, so depth 128 is accepted and 129 refused.
            depth[i] = depth[parent] + 1;
            if (depth[i] > scenefile::kMaxDepth)
                return "nests too deep (more than " + std::to_string(scenefile::kMaxDepth) + " levels)";
        }
        // Checked for every node, whatever its kind, although only text nodes use the size.
        if (!(std::isfinite(n->font_size()) && n->font_size() > 0 && n->font_size() <= 512))
            return "is corrupt (node " + std::to_string(i) + " has a bad font size)";
    }
    return "";
}

// A scene without a timeline is valid. For the others this guarantees what decodeTimeline relies
// on: named animations and at least one key per track.
std::string verifyTimeline(const csb::Timeline* tl) {
    if (!tl) return "";
    if (!(std::isfinite(tl->fps()) && tl->fps() > 0 && tl->fps() <= 1000)) return "is corrupt (bad frame rate)";
    if (tl->duration() < 0) return "is corrupt (negative duration)";
    if (const auto* anims = tl->anims())
        for (const csb::Anim* a : *anims)
            if (!a || !a->name() || a->first() < 0 || a->last() < a->first())
                return "is corrupt (bad animation range)";
    if (const auto* tracks = tl->tracks())
        for (const csb::Track* t : *tracks) {
            if (!t || !t->keys() || t->keys()->size() == 0) return "is corrupt (empty track)";
            if (!enumInRange(t->prop(), csb::Prop::MAX)) return "is corrupt (unknown track property)";
            const size_t strings = t->strings() ? t->strings()->size() : 0;
            // Keys may share a frame but not go back: frames 0, 5, 5 pass, while 0, 5, 4 are
            // refused.
            int previous = -1;
            for (const csb::Key* k : *t->keys()) {
                if (k->frame() < previous) return "is corrupt (keyframes out of order)";
                previous = k->frame();
                if (!enumInRange(k->ease(), csb::Ease::MAX)) return "is corrupt (unknown ease)";
                // A picture key's integer is an index into the track's own string list, so it must
                // lie below that list's size; a track without strings can't hold picture keys.
                if (t->prop() == csb::Prop::Picture && (k->i() < 0 || size_t(k->i()) >= strings))
                    return "is corrupt (picture key without a picture)";
            }
        }
    return "";
}

// An empty path gives no steps at all, while empty parts inside a path are kept: "a/b" gives "a"
// and "b", and "a/" gives "a" and "".
std::vector<std::string> splitPath(const std::string& path) {
    std::vector<std::string> steps;
    size_t start = 0;
    while (start <= path.size() && !path.empty()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        steps.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return steps;
}

// The reason is appended straight after the quoted file name, which is why the reasons in this
// file start with a verb, as in "has no root node".
void fail(const std::string& file, const std::string& reason) {
    lastErrorText() = "scene file \"" + file + "\" " + reason;
    // A missing file was reported where it was looked for.
    if (reason != core::kNotInSearchPath) logError("%s", lastErrorText().c_str());
}

// Takes red from bits 16 to 23, green from 8 to 15 and blue from 0 to 7, so 0xFF8000 becomes 255,
// 128, 0. The top byte is dropped by the casts.
Color3B unpackColor(uint32_t rgb) { return Color3B(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)); }

// Creates the node with only what depends on its kind; applyProperties sets the rest.
Node* makeNode(const csb::NodeDef* def) {
    auto str = [](const flatbuffers::String* s) { return s ? s->str() : std::string(); };
    switch (def->kind()) {
        case csb::NodeKind::Sprite: {
            const std::string picture = str(def->picture());
            Sprite* sprite = picture.empty() ? Sprite::create() : Sprite::create(picture);
            sprite->setFlippedX(def->flip_x());
            sprite->setFlippedY(def->flip_y());
            return sprite;
        }
        case csb::NodeKind::Particle: {
            ParticleSystem* ps = ParticleSystem::create(str(def->plist()));
            if (!def->active()) ps->stopSystem();
            return ps;
        }
        case csb::NodeKind::Skeleton: return SkeletonNode::create();
        case csb::NodeKind::Bone: return BoneNode::create();
        case csb::NodeKind::Text: {
            std::string font = str(def->font());
            if (font.empty()) font = "fonts/DejaVuSans.ttf";
            return Label::createWithTTF(str(def->text()), font, def->font_size());
        }
        case csb::NodeKind::Node: break;
    }
    return Node::create();
}

void applyProperties(Node* node, const csb::NodeDef* def) {
    if (def->name()) node->setName(def->name()->str());
    node->setTag(def->tag());
    node->setAnchorPoint(Vec2(def->anchor_x(), def->anchor_y()));
    // Sprites and labels take their picture's size; only plain containers carry one of their own.
    if (def->kind() == csb::NodeKind::Node || def->kind() == csb::NodeKind::Skeleton ||
        def->kind() == csb::NodeKind::Bone)
        node->setContentSize(Size(def->width(), def->height()));
    node->setPosition(Vec2(def->x(), def->y()));
    node->setScale(def->scale_x(), def->scale_y());
    node->setRotation(def->rotation());
    node->setVisible(def->visible());
    node->setOpacity(def->opacity());
    node->setCascadeOpacityEnabled(def->cascade_opacity());
    node->setCascadeColorEnabled(def->cascade_color());
    node->setColor(unpackColor(def->color()));
    node->setGlobalZOrder(def->global_z());
}

// Needs a verified scene: the list is not empty, and each parent was built before its children.
Node* buildTree(const scenefile::Loaded& loaded) {
    const auto* nodes = loaded.scene->nodes();
    std::vector<Node*> built(nodes->size(), nullptr);
    for (flatbuffers::uoffset_t i = 0; i < nodes->size(); ++i) {
        const csb::NodeDef* def = nodes->Get(i);
        Node* node = makeNode(def);
        applyProperties(node, def);
        built[i] = node;
        if (i == 0) {
            // Must follow applyProperties, since it replaces the name stored in the file. The root
            // has no addChild call here to carry its z order, so that is set directly.
            node->setName(scenefile::rootName(loaded.name));
            node->setLocalZOrder(def->z());
        } else if (const int parent = def->parent(); parent >= 0 && flatbuffers::uoffset_t(parent) < i) {
            built[size_t(parent)]->addChild(node, def->z());
        }
    }
    return built[0];
}

// Builds the path from the node upwards, giving for example "menu" > "panel". The walk ends at the
// first unnamed ancestor, but the node itself is shown even when its name is empty.
std::string pathOf(const Node* node) {
    std::string path;
    for (const Node* n = node; n; n = n->getParent()) {
        if (n->getName().empty() && n != node) break;
        path = path.empty() ? "\"" + n->getName() + "\"" : "\"" + n->getName() + "\" > " + path;
    }
    return path;
}

}  // namespace

namespace scenefile {

// "ui/menu.csb" gives "menu" and "a.b.csb" gives "a.b". A leading dot is not taken for an
// extension, so ".csb" stays whole.
std::string rootName(const std::string& file) {
    std::string base = file.substr(file.find_last_of("/\\") == std::string::npos ? 0 : file.find_last_of("/\\") + 1);
    const size_t dot = base.rfind('.');
    if (dot != std::string::npos && dot > 0) base.resize(dot);
    return base;
}

std::string verify(const uint8_t* data, size_t size) {
    // The identifier sits in bytes 4 to 7, after the root offset, and BufferHasIdentifier is given
    // no length, so shorter input has to be turned away first.
    if (size < 8) return "is truncated (" + std::to_string(size) + " bytes)";
    if (!flatbuffers::BufferHasIdentifier(data, csb::SceneIdentifier())) return "has a bad magic (not a compiled scene file)";
    // Only after this pass may the accessors follow offsets in the data, so the node and timeline
    // checks come later.
    flatbuffers::Verifier verifier(data, size, /*max_depth=*/16, /*max_tables=*/4000000);
    if (!csb::VerifySceneBuffer(verifier)) return "is corrupt or truncated (verification failed)";
    const csb::Scene* scene = csb::GetScene(data);
    std::string reason = verifyNodes(scene);
    if (reason.empty()) reason = verifyTimeline(scene->timeline());
    return reason;
}

std::shared_ptr<const ActionTimeline::Data> decodeTimeline(const std::string& file, const csb::Scene* scene) {
    auto data = std::make_shared<ActionTimeline::Data>();
    data->file = file;
    const csb::Timeline* tl = scene->timeline();
    // Without a timeline the defaults remain: 60 frames per second, duration 0 and no tracks.
    if (!tl) return data;
    data->fps = tl->fps();
    data->duration = tl->duration();
    if (tl->anims())
        for (const csb::Anim* a : *tl->anims())
            data->animations.push_back(AnimationInfo{a->name()->str(), a->first(), a->last()});
    if (tl->tracks())
        for (const csb::Track* t : *tl->tracks()) {
            ActionTimeline::Data::Track track;
            track.path = t->path() ? t->path()->str() : "";
            track.steps = splitPath(track.path);
            track.prop = t->prop();
            for (const csb::Key* k : *t->keys())
                track.keys.push_back({k->frame(), k->x(), k->y(), k->i(), k->ease()});
            // A missing string is stored as "" rather than skipped, because picture keys refer to
            // strings by position.
            if (t->strings())
                for (const flatbuffers::String* s : *t->strings()) track.strings.push_back(s ? s->str() : "");
            // Keys are in frame order, so the last one is the latest. A stored duration of 40 with
            // a last key at 55 becomes 55.
            data->duration = std::max(data->duration, track.keys.back().frame);
            data->tracks.push_back(std::move(track));
        }
    return data;
}

// Failures are not cached, so each new request tries again. The error text is only meaningful when
// the result is null.
std::shared_ptr<const Loaded> load(const std::string& file, std::string& error) {
    forgetOnProcessReset();
    const core::ResolvedFile found = core::findPackaged("scene file", file);
    const std::string& path = found.path;
    if (path.empty()) {
        error = core::kNotInSearchPath;
        return nullptr;
    }
    auto it = cache().find(path);
    if (it != cache().end() && it->second.stamp.vouchesFor(found.stamp)) return it->second.loaded;

    auto bytes = FileUtils::instance()->getDataFromFile(path);
    if (!bytes) {
        error = "cannot be read";
        return nullptr;
    }
    auto loaded = std::make_shared<Loaded>();
    loaded->name = file;
    // The bytes move to their final owner before the scene pointer is taken, because that pointer
    // refers into this buffer and is valid only as long as it lives.
    loaded->bytes = std::move(*bytes);
    error = verify(loaded->bytes.data(), loaded->bytes.size());
    if (!error.empty()) return nullptr;
    loaded->scene = csb::GetScene(loaded->bytes.data());
    loaded->timeline = decodeTimeline(file, loaded->scene);
    cache()[path] = CacheEntry{core::ReadStamp::takenNow(found.stamp), loaded};
    return loaded;
}

// Timelines already handed out keep their decoded data through their own shared pointer.
void clearCache() { cache().clear(); }

}  // namespace scenefile

BoneNode* BoneNode::create() {
    auto* bone = new BoneNode();
    bone->autorelease();
    return bone;
}

SkeletonNode* SkeletonNode::create() {
    auto* skeleton = new SkeletonNode();
    skeleton->autorelease();
    return skeleton;
}

// Searches all descendants with an explicit stack instead of recursion. Children are tested as
// they are pushed, last to first, so a direct child is found before a deeper one, and the last of
// several equally named siblings wins. Other nodes with the name are passed over, but their
// children are still searched.
BoneNode* SkeletonNode::getBoneNode(const std::string& name) const {
    std::vector<const Node*> pending{this};
    while (!pending.empty()) {
        const Node* node = pending.back();
        pending.pop_back();
        for (auto it = node->getChildren().rbegin(); it != node->getChildren().rend(); ++it) {
            if (auto* bone = dynamic_cast<BoneNode*>(*it); bone && bone->getName() == name) return bone;
            pending.push_back(*it);
        }
    }
    return nullptr;
}

// A failed load returns an empty node with the name the real root would have had; callers detect
// the failure through lastError.
Node* CSLoader::createNode(const std::string& file) {
    std::string error;
    auto loaded = scenefile::load(file, error);
    if (!loaded) {
        fail(file, error);
        Node* empty = Node::create();
        empty->setName(scenefile::rootName(file));
        return empty;
    }
    lastErrorText().clear();
    return buildTree(*loaded);
}

ActionTimeline* CSLoader::createTimeline(const std::string& file) {
    auto* timeline = new ActionTimeline();
    timeline->autorelease();
    timeline->file_ = file;
    std::string error;
    auto loaded = scenefile::load(file, error);
    if (!loaded) {
        fail(file, error);
        // Tells a file that was not found apart from one that was found but could not be read or
        // verified.
        timeline->fileMissing_ = error == core::kNotInSearchPath;
        return timeline;
    }
    lastErrorText().clear();
    timeline->data_ = loaded->timeline;
    timeline->frameRate_ = loaded->timeline->fps;
    timeline->duration_ = loaded->timeline->duration;
    timeline->endFrame_ = timeline->duration_;
    // If two animations share a name, the later one in the file replaces the earlier.
    for (const AnimationInfo& a : loaded->timeline->animations) timeline->animations_[a.name] = a;
    return timeline;
}

void CSLoader::setStrict(bool strict) { strictOverride() = strict ? 1 : 0; }

void CSLoader::resetStrict() { strictOverride() = -1; }

// An explicit setStrict wins over the setting until resetStrict. Only the exact value "1" turns
// the setting on.
bool CSLoader::isStrict() {
    if (strictOverride() >= 0) return strictOverride() == 1;
    return Platform::instance().setting("assets.strict", "0") == "1";
}

// Returns a reference to the shared text, so a later createNode or createTimeline changes what the
// caller sees; copy it to keep it.
const std::string& CSLoader::lastError() { return lastErrorText(); }

void CSLoader::clearCache() { scenefile::clearCache(); }

// A null parent is reported like a missing child. Outside strict mode the result can be null, so
// callers must check it; in strict mode the same message is thrown after being logged.
Node* requireChild(Node* parent, const std::string& name) {
    Node* child = parent ? parent->getChildByName(name) : nullptr;
    if (child) return child;
    const std::string message = parent ? "scene node " + pathOf(parent) + " has no child \"" + name + "\""
                                       : "no node to look up \"" + name + "\" in";
    logError("%s", message.c_str());
    if (CSLoader::isStrict()) throw std::runtime_error(message);
    return nullptr;
}

}  // namespace engine
