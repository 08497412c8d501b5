// Every level of the level table holds in its scene files what the frame and the shared stages look
// up, as the list Resources/scenes-src/level_needs.txt names it, with the values the level gives its
// shared stages. The list's own values are the shared stages' defaults, so that the skeleton that
// levels.py writes from it is what a new level's values expect.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/csb.h"
#include "engine/director.h"
#include "harness.h"
#include "level_fixture.h"
#include "levels/SharedStages.h"
#include "shell/ScreenKit.h"

namespace {

using Values = std::map<std::string, std::vector<std::string>>;

// One line of the list, split into words: the kind of need first, then a name template, with the
// timeline's name between them for an animation. A perTool line is repeated for each floor tool
// and is stored without its leading "tool".
struct NeedLine {
    bool perTool = false;
    std::vector<std::string> words;
    std::string condition;  // empty: always
};

struct NeedsList {
    std::vector<NeedLine> lines;
    // Compared with the shared stages' defaults only; the needs themselves are expanded with the
    // built level's values.
    std::map<std::string, std::string> values;
    std::vector<stage::FloorTool> tools;
};

// Sorts each line by its first word: "value" and "floorTool" fill the list's own values, and any
// other word starts a need.
NeedsList readNeeds(const std::string& path) {
    NeedsList list;
    std::ifstream file(path);
    EXPECT_TRUE(file.good()) << "cannot read " << path;
    std::string raw;
    while (std::getline(file, raw)) {
        // Cuts a comment off the line. Without a '#', find returns npos and substr keeps the whole
        // line; lines left without words are skipped.
        std::istringstream line(raw.substr(0, raw.find('#')));
        std::vector<std::string> words;
        for (std::string word; line >> word;) words.push_back(word);
        if (words.empty()) continue;
        if (words[0] == "value") {
            // A value given without a text is kept as an empty string, so its name still takes
            // part in the comparison with the defaults.
            list.values[words.at(1)] = words.size() > 2 ? words[2] : "";
        } else if (words[0] == "floorTool") {
            // The words after "floorTool" are the tool's name, its button number, its particle and
            // then its layers.
            list.tools.push_back({std::stoi(words.at(2)), words.at(1),
                                  std::vector<std::string>(words.begin() + 4, words.end()), {}, words.at(3), {}});
        } else {
            NeedLine need;
            need.perTool = words[0] == "tool";
            if (need.perTool) words.erase(words.begin());
            // The size test comes first because size() is unsigned: with a single word, size() - 2
            // would wrap round. "node extra if noSuchValue" becomes the words "node extra" with
            // the condition noSuchValue.
            if (words.size() >= 2 && words[words.size() - 2] == "if") {
                need.condition = words.back();
                words.resize(words.size() - 2);
            }
            need.words = words;
            list.lines.push_back(need);
        }
    }
    return list;
}

// Reads one end of a range, either a number or the name of a value whose first text is a number. A
// name that is neither makes stoi throw, which fails the test.
int number(const std::string& end, const Values& values) {
    auto found = values.find(end);
    return std::stoi(found != values.end() ? found->second.at(0) : end);
}

// Every name a template stands for: {a..b} each number from a to b, {NAME} each text of a value.
std::vector<std::string> expand(const std::string& name, const Values& values) {
    // Handles the first brace pair and leaves the rest of the name to the recursion, so a name
    // without braces ends it.
    const size_t open = name.find('{');
    if (open == std::string::npos) return {name};
    const size_t close = name.find('}', open);
    const std::string field = name.substr(open + 1, close - open - 1);
    std::vector<std::string> texts;
    // Both ends belong to the range: hand{1..3} gives hand1, hand2 and hand3. If the upper end is
    // below the lower, as in {1..itemCount} with a count of 0, no name comes out and nothing is
    // needed.
    if (const size_t dots = field.find(".."); dots != std::string::npos) {
        for (int n = number(field.substr(0, dots), values); n <= number(field.substr(dots + 2), values); ++n)
            texts.push_back(std::to_string(n));
    } else {
        // An unknown name throws here, while an unknown name in a condition merely counts as not
        // set.
        texts = values.at(field);
    }
    // Combines each text with each expansion of what follows, so two fields of two texts each give
    // four names. The inserted text is not expanded itself.
    std::vector<std::string> names;
    for (const std::string& text : texts)
        for (const std::string& rest : expand(name.substr(close + 1), values))
            names.push_back(name.substr(0, open) + text + rest);
    return names;
}

// A missing name, an empty text and "0" all count as not set; one other text among several is
// enough to set the value.
bool isSet(const Values& values, const std::string& name) {
    auto found = values.find(name);
    if (found == values.end()) return false;
    for (const std::string& text : found->second)
        if (!text.empty() && text != "0") return true;
    return false;
}

// The timeline stays empty for all kinds but "animation".
struct Need {
    std::string kind, timeline, name;
};

// Turns the list's lines into concrete needs. A plain line is expanded once with the level's
// values, a perTool line once for each tool, so a level without tools gets no needs from the
// latter.
std::vector<Need> sceneNeeds(const NeedsList& list, const Values& base, const std::vector<stage::FloorTool>& tools) {
    std::vector<Need> needs;
    for (const NeedLine& line : list.lines) {
        std::vector<Values> scopes;
        if (!line.perTool) scopes.push_back(base);
        for (const stage::FloorTool& tool : line.perTool ? tools : std::vector<stage::FloorTool>{}) {
            // A fresh copy for each tool keeps one tool's values out of the next one's names.
            Values scope = base;
            scope["tool"] = {tool.tool};
            scope["button"] = {std::to_string(tool.button)};
            scope["next"] = {std::to_string(tool.button + 1)};
            // A particle that sits inside its tool is looked up as the tool's child, otherwise
            // from the scene's root.
            scope["particlePath"] = {tool.particleInTool ? tool.tool + "/" + tool.particle : tool.particle};
            scope["layer"] = tool.falling;
            scope["layer"].insert(scope["layer"].end(), tool.rising.begin(), tool.rising.end());
            scopes.push_back(scope);
        }
        for (const Values& scope : scopes) {
            // Tested in each scope, so a condition may also name one of the tool's own values,
            // such as "layer".
            if (!line.condition.empty() && !isSet(scope, line.condition)) continue;
            // An animation line holds one word more, which moves its name template from word 1 to
            // word 2. The timeline's name is taken as written, without expansion.
            const bool animation = line.words.at(0) == "animation";
            const std::string timeline = animation ? line.words.at(1) : "";
            for (const std::string& name : expand(line.words.at(animation ? 2 : 1), scope))
                needs.push_back({line.words[0], timeline, name});
        }
    }
    return needs;
}

// Writes false as "0", which isSet reads as not set.
std::string flag(bool set) { return set ? "1" : "0"; }

// The values a built level gives its shared stages, by the list's names.
Values valuesOf(const LevelFrame& level) {
    // The keys must match the names used in the list's templates and conditions. floorTools serves
    // conditions; the details of each tool are added in sceneNeeds.
    const stage::OpeningValues& opening = level.opening->values();
    const stage::ClosingValues& closing = level.closing->values();
    return {{"itemCount", {std::to_string(opening.itemCount)}},
            {"objectCount", {std::to_string(opening.objects.size())}},
            {"placeStem", {opening.placeStem}},
            {"itemParticleStem", {opening.itemParticleStem}},
            {"girl2InAnimation", {opening.girl2InAnimation}},
            {"girlsOutAgain", {flag(opening.girlsOutAgain)}},
            {"hasShinePart", {flag(closing.hasShinePart)}},
            {"background", {flag(level.config().backgroundFile != nullptr)}},
            {"floorTools", {flag(!closing.tools.empty())}}};
}

// A level's scene files as the game loads them (strict mode: a missing file stops the test).
class SceneFiles {
public:
    // Loads the scene's root and files its timelines under the names that animation needs use.
    // Level 1's fifth panel, for example, is read from Level1Working5.csb and filed as "working5".
    explicit SceneFiles(const LevelConfig& row) {
        root_ = keep(engine::CSLoader::createNode(row.sceneFile));
        timelines_["main"] = {timeline(row.sceneFile)};
        for (int k = 1; k <= 5; ++k) {
            const std::string file = "Level" + std::to_string(row.number) + "Working" + std::to_string(k) + ".csb";
            timelines_["working" + std::to_string(k)] = {timeline(file)};
        }
        // Both girls share one name, so an animation asked of "girls" has to exist in both
        // timelines.
        timelines_["girls"] = {timeline(row.girl1File), timeline(row.girl2File)};
        if (row.backgroundFile) timelines_["bg"] = {timeline(row.backgroundFile)};
    }
    // Balances the retain that keep() made for the root and for each timeline.
    ~SceneFiles() {
        for (engine::Ref* kept : kept_) kept->release();
    }

    // What the scene lacks of the needs, or holds as another kind of node.
    std::vector<std::string> missing(const std::vector<Need>& needs) const {
        std::vector<std::string> lacking;
        for (const Need& need : needs) {
            if (need.kind == "animation") {
                auto found = timelines_.find(need.timeline);
                // A timeline name that was never filed, such as "bg" in a level without a
                // background file, counts as lacking the animation.
                bool held = found != timelines_.end();
                for (const engine::ActionTimeline* t : held ? found->second : std::vector<engine::ActionTimeline*>{})
                    held = held && t->IsAnimationInfoExists(need.name);
                if (!held) lacking.push_back("animation " + need.timeline + " " + need.name);
                continue;
            }
            engine::Node* node = find(need.name);
            // Only "particle" checks the type of node; for other kinds a node at that path is
            // enough.
            if (!node || (need.kind == "particle" && !dynamic_cast<engine::ParticleSystem*>(node)))
                lacking.push_back(need.kind + " " + need.name);
        }
        return lacking;
    }

private:
    template <class T>
    T* keep(T* ref) {
        // Holds a reference of its own, so that the loaded object lasts as long as this
        // SceneFiles.
        ref->retain();
        kept_.push_back(ref);
        return ref;
    }
    engine::ActionTimeline* timeline(const std::string& file) { return keep(engine::CSLoader::createTimeline(file)); }
    // Walks the path from the root one direct child at a time and gives null at the first name not
    // found. The root's own name is not part of the path.
    engine::Node* find(const std::string& path) const {
        engine::Node* node = root_;
        std::istringstream parts(path);
        for (std::string name; node && std::getline(parts, name, '/');) node = node->getChildByName(name);
        return node;
    }

    engine::Node* root_ = nullptr;
    std::map<std::string, std::vector<engine::ActionTimeline*>> timelines_;
    std::vector<engine::Ref*> kept_;
};

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
}

// The level entered from launch, built in strict mode: its shared stages hold its values.
class BuiltLevel {
public:
    // A tenth of a second is enough, since only the built level's values are read and no stage is
    // played. The level stays null if another kind of layer is on screen.
    explicit BuiltLevel(int number) {
        game.launch();
        engine::Director::instance()->replaceScene(screen::levelScene(number));
        game.advance(0.1);
        level = dynamic_cast<LevelFrame*>(game.screenLayer());
    }
    harness::Game game;
    LevelFrame* level = nullptr;
};

// The built level stays alive throughout, because its config and stage values are read from it.
// The floor tools too are the level's own, not those in the list.
std::vector<std::string> missingFromLevel(int number, const std::string& listPath) {
    BuiltLevel built(number);
    EXPECT_NE(built.level, nullptr) << built.game.sceneClass();
    // A non-empty result makes the caller's comparison fail too, and leaves before the null
    // pointer is used.
    if (!built.level) return {"the level itself"};
    const NeedsList list = readNeeds(listPath);
    const SceneFiles files(built.level->config());
    return files.missing(sceneNeeds(list, valuesOf(*built.level), built.level->closing->values().tools));
}

}  // namespace

class LevelSceneNeeds : public ::testing::TestWithParam<int> {};

TEST_P(LevelSceneNeeds, HoldsWhatTheFrameAndTheSharedStagesLookUp) {
    const std::vector<std::string> missing = missingFromLevel(GetParam(), LEVEL_NEEDS_FILE);
    EXPECT_TRUE(missing.empty()) << "Level" << GetParam() << " lacks: " << joined(missing);
}

// Takes its numbers from the level table, so a new row there gets a test of its own.
INSTANTIATE_TEST_SUITE_P(EveryLevel, LevelSceneNeeds, ::testing::ValuesIn(levelNumbers()),
                         [](const ::testing::TestParamInfo<int>& info) { return "level" + std::to_string(info.param); });

TEST(LevelNeedsList, ANeedTheSceneLacksOrHoldsAsAnotherKindIsNamed) {
    // The process id keeps test processes that run at the same time from sharing one file.
    const auto path = std::filesystem::temp_directory_path() / ("level-needs-" + std::to_string(::getpid()) + ".txt");
    {
        // The inner block closes the stream, so the text is on disk before it is read back.
        std::ofstream list(path);
        list << "# three needs the room lacks, two it holds\n"
                "node Girl1\nnode noSuchNode\nparticle Girl2  # not a particle\n"
                "animation working5 hand{1..3}\nanimation main noSuchAnimation\nnode extra if noSuchValue\n";
    }
    const std::vector<std::string> missing = missingFromLevel(1, path.string());
    std::filesystem::remove(path);
    // The needs come out in the list's order. "node extra" is absent because its condition is not
    // set, and hand1 to hand3 because the fifth panel has them.
    EXPECT_EQ(joined(missing), "node noSuchNode, particle Girl2, animation main noSuchAnimation");
}

// The skeleton writes the list's values; a level that keeps the shared stages' defaults must find
// them there.
TEST(LevelNeedsList, ItsValuesAreTheSharedStagesDefaults) {
    const NeedsList list = readNeeds(LEVEL_NEEDS_FILE);
    const stage::OpeningValues opening;
    const stage::ClosingValues closing;
    const std::map<std::string, std::string> defaults{
        {"itemCount", std::to_string(opening.itemCount)},
        {"objectCount", std::to_string(opening.objects.size())},
        {"placeStem", opening.placeStem},
        {"itemParticleStem", opening.itemParticleStem},
        {"girl2InAnimation", opening.girl2InAnimation},
        {"girlsOutAgain", flag(opening.girlsOutAgain)},
        {"hasShinePart", flag(closing.hasShinePart)},
        {"background", "0"}};
    // Compares whole maps, so a value that is missing from the list or extra in it fails as well
    // as a wrong text.
    EXPECT_EQ(list.values, defaults);
    // An ASSERT, because the loop below indexes both tools; it expects the brush first and the
    // wiper second.
    ASSERT_EQ(list.tools.size(), 2u);
    for (const auto& [tool, expected] : {std::pair{list.tools[0], stage::kFloorBrush}, {list.tools[1], stage::kFloorWiper}}) {
        EXPECT_EQ(tool.tool, expected.tool);
        EXPECT_EQ(tool.button, expected.button);
        EXPECT_EQ(tool.particle, expected.particle);
        EXPECT_EQ(tool.falling, expected.falling);
        EXPECT_EQ(tool.rising, expected.rising);
        EXPECT_EQ(tool.particleInTool, expected.particleInTool);
    }
}
