// assetc: builds the runtime asset folder from the readable sources in Resources/.
//   assetc build --src <Resources> --out <runtime dir> [--font <ttf>] [--stamp <file>]
//   assetc scene <source.json> <out.csb> [--scenes <dir with the other scene sources>]
//   assetc dump <file.csb>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

#include "json.h"
#include "pictures.h"
#include "scene_compiler.h"

namespace fs = std::filesystem;
using namespace assetc;

namespace {

// Lists what the last build put into the runtime folder. Only names found in it are ever deleted,
// so files from elsewhere stay.
constexpr const char* kOutputList = ".assetc-outputs";
// Pictures made by an earlier run, with the description they were made from: rendering is most of
// a build's time, so an unchanged description keeps its file.
constexpr const char* kPictureList = ".assetc-pictures";
// Part of every picture key: a new value makes all stored keys differ, so every picture is
// rendered again.
constexpr const char* kRendererVersion = "1";

// One file for the runtime folder. `source` is named when two sources make the same file; `bytes`
// is empty when keepExisting is set and must not be written then.
struct Output {
    std::vector<uint8_t> bytes;
    std::string source;
    bool keepExisting = false;  // the file in the runtime folder is already right
};

// Collects all outputs and errors in memory, so that a build can be checked as a whole before the
// runtime folder is touched.
struct Build {
    std::map<std::string, Output> outputs;  // runtime name -> bytes
    std::vector<std::string> errors;

    // try_emplace leaves the first entry in place; the second maker of a name becomes an error
    // that names both sources.
    void add(const std::string& name, std::vector<uint8_t> bytes, const std::string& source, bool keep = false) {
        auto [it, fresh] = outputs.try_emplace(name, Output{std::move(bytes), source, keep});
        if (!fresh) errors.push_back(source + ": makes \"" + name + "\", which " + it->second.source + " makes already");
    }
};

// A file that cannot be opened gives an empty vector, just like an empty file.
std::vector<uint8_t> readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Writes only when the bytes differ, so that unchanged outputs keep their time stamps.
bool writeIfChanged(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::error_code ec;
    // Comparing the sizes first saves reading a file whose length already differs.
    if (fs::exists(path, ec) && fs::file_size(path, ec) == bytes.size() && readBytes(path) == bytes) return false;
    // The error is ignored on purpose: a bare file name has an empty parent path, and a folder
    // that could not be made shows when the file in it fails to open.
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) throw SourceError(path.string() + ": cannot be written");
    return true;
}

// A missing folder counts as empty, and an empty extension takes every file. Sorting matters
// because directory order is unspecified; it keeps the order of outputs and errors the same from
// run to run.
std::vector<fs::path> filesUnder(const fs::path& dir, const std::string& extension) {
    std::vector<fs::path> files;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        if (entry.is_regular_file() && (extension.empty() || entry.path().extension() == extension))
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// Forward slashes on every platform, since these names are keys in Build::outputs and are compared
// with the names that scenes refer to.
std::string relativeName(const fs::path& file, const fs::path& base) { return fs::relative(file, base).generic_string(); }

void collectFiles(const fs::path& src, Build& build) {
    const fs::path dir = src / "files";
    for (const fs::path& file : filesUnder(dir, ""))
        build.add(relativeName(file, dir), readBytes(file), "files/" + relativeName(file, dir));
}

// Every name in fonts.txt becomes an output of its own, all with the bytes of the one font given.
// Without a fonts.txt there are no fonts to make.
void collectFonts(const fs::path& src, const std::string& font, Build& build) {
    std::ifstream in(src / "fonts.txt");
    if (!in) return;
    const std::vector<uint8_t> bytes = font.empty() ? std::vector<uint8_t>() : readBytes(font);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // Cuts the comment, then the space in front, then the space behind: "  a.ttf  # main" ends
        // as "a.ttf". On a blank line the second step removes everything, and the third is
        // harmless because npos + 1 wraps to 0. The "\r" covers Windows line ends.
        line.erase(std::find(line.begin(), line.end(), '#'), line.end());
        line.erase(0, line.find_first_not_of(" \t\r"));
        line.erase(line.find_last_not_of(" \t\r") + 1);
        if (line.empty()) continue;
        // Empty both when --font was not given and when its file could not be read.
        if (bytes.empty()) {
            build.errors.push_back("fonts.txt:" + std::to_string(number) + ": no font to copy (--font)");
            continue;
        }
        build.add(line, bytes, "fonts.txt:" + std::to_string(number));
    }
}

struct Sources {
    std::vector<PictureDesc> pictures;
    std::vector<SheetSpec> sheets;
    std::vector<SceneModel> scenes;
};

// Each source file has its own try block, so a broken one is recorded and the others are still
// parsed; one run can thus report errors from several files.
void parseSources(const fs::path& src, Sources& sources, Build& build) {
    for (const fs::path& file : filesUnder(src / "pictures", ".json")) {
        const std::string name = "pictures/" + relativeName(file, src / "pictures");
        try {
            parseManifest(parseJson(readFile(file.string()), name), name, sources.pictures, sources.sheets);
        } catch (const SourceError& e) {
            build.errors.push_back(e.what());
        }
    }
    for (const fs::path& file : filesUnder(src / "scenes", ".json")) {
        std::string runtime = relativeName(file, src / "scenes");
        // Drops the five characters of ".json", which filesUnder has made sure of: "menu/a.json"
        // becomes "menu/a.csb".
        runtime = runtime.substr(0, runtime.size() - 5) + ".csb";
        const std::string name = "scenes/" + relativeName(file, src / "scenes");
        try {
            sources.scenes.push_back(parseScene(parseJson(readFile(file.string()), name), name, runtime));
        } catch (const SourceError& e) {
            build.errors.push_back(e.what());
        }
    }
}

// Manifest pictures win; an inline picture is made once, and two different declarations clash.
std::vector<PictureDesc> picturesToMake(const Sources& sources, Build& build) {
    std::vector<PictureDesc> pictures = sources.pictures;
    std::map<std::string, size_t> byName;
    // emplace keeps the first index of a name. Two manifest pictures of one name both stay in the
    // list, and Build::add reports the clash later.
    for (size_t i = 0; i < pictures.size(); ++i) byName.emplace(pictures[i].name, i);
    std::set<std::string> fromManifest;
    for (const PictureDesc& p : sources.pictures) fromManifest.insert(p.name);
    for (const SceneModel& scene : sources.scenes)
        for (const PictureDesc& p : scene.inlinePictures) {
            if (fromManifest.count(p.name)) continue;
            auto it = byName.find(p.name);
            if (it == byName.end()) {
                // The size before push_back is the index the new picture is about to get.
                byName.emplace(p.name, pictures.size());
                pictures.push_back(p);
            } else if (!(pictures[it->second] == p)) {
                build.errors.push_back(p.where + ": declares picture \"" + p.name + "\" unlike " + pictures[it->second].where);
            }
        }
    return pictures;
}

// Looks up by runtime name, with the ".csb" ending. The pointer leads into sources.scenes and is
// valid only while that vector is unchanged.
const SceneModel* sceneNamed(const Sources& sources, const std::string& runtime) {
    for (const SceneModel& s : sources.scenes)
        if (s.runtime == runtime) return &s;
    return nullptr;
}

// Checks the animation tracks against the nodes they move: those of the scene itself when it has
// no target, otherwise those of the scene its target names. A scene with neither target nor tree
// has nothing to check.
void checkTimeline(const SceneModel& scene, const Sources& sources, std::vector<std::string>& errors) {
    if (scene.target.empty()) {
        if (scene.hasTree) checkTracks(scene, scene, 0, errors);
        return;
    }
    // A target "menu.csb#panel" splits into the file "menu.csb" and the node path "panel".
    const std::string file = scene.target.substr(0, scene.target.find('#'));
    const std::string path = scene.target.substr(scene.target.find('#') + 1);
    const std::string at = scene.source + ":" + std::to_string(scene.targetLine) + ": ";
    const SceneModel* tree = sceneNamed(sources, file);
    if (!tree) {
        errors.push_back(at + "target scene \"" + file + "\" has no source");
        return;
    }
    const int from = resolvePath(*tree, 0, path);
    // A negative result means that the path leads to no node; any other is the node from which the
    // tracks are checked.
    if (from < 0) {
        errors.push_back(at + "target \"" + scene.target + "\" names no node of " + tree->source);
        return;
    }
    checkTracks(scene, *tree, from, errors);
}

// Looks names up among the outputs, so it must run after every source has added its own.
void checkReferences(const std::vector<Reference>& refs, const Build& build, const std::string& kind,
                     const std::string& hint, std::vector<std::string>& errors) {
    for (const Reference& r : refs)
        if (!build.outputs.count(r.name))
            errors.push_back(r.where + ": " + kind + " \"" + r.name + "\" is made by no source" + hint);
}

// On a first run the list does not exist, the set is empty, and nothing gets removed.
std::set<std::string> previousOutputs(const fs::path& out) {
    std::set<std::string> names;
    std::ifstream in(out / kOutputList);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty()) names.insert(line);
    return names;
}

// Joins what the rendering depends on; a 64 by 32 picture starts with "1|64x32|". A new field that
// changes the look has to be added here, or addPictures would keep the outdated file. std::dec
// returns the stream to decimal after the colour.
std::string pictureKey(const PictureDesc& p, const std::string& font) {
    std::ostringstream key;
    key << kRendererVersion << "|" << p.w << "x" << p.h << "|" << std::hex << p.rgba << std::dec << "|" << p.shape << "|"
        << p.label << "|" << font;
    return key.str();
}

// The list holds two lines per picture, name then key, as addPictures writes them. A last name
// without a key is dropped, so that picture is rendered again.
std::map<std::string, std::string> readPictureList(const fs::path& out) {
    std::map<std::string, std::string> keys;
    std::ifstream in(out / kPictureList);
    std::string name, key;
    while (std::getline(in, name) && std::getline(in, key)) keys[name] = key;
    return keys;
}

void addPictures(const std::vector<PictureDesc>& pictures, const fs::path& out, const std::string& font, Build& build,
                 std::string& pictureList) {
    const auto previous = readPictureList(out);
    PictureRenderer renderer(font);
    for (const PictureDesc& p : pictures) {
        const std::string key = pictureKey(p, font);
        auto it = previous.find(p.name);
        std::error_code ec;
        // A picture is kept only if it was listed, its key is unchanged and its file still exists.
        // It is added all the same, without bytes, so that references to it are found and
        // writeOutputs does not delete it.
        if (it != previous.end() && it->second == key && fs::is_regular_file(out / p.name, ec))
            build.add(p.name, {}, p.where, true);
        else
            build.add(p.name, renderer.png(p), p.where);
        // Kept and rendered pictures alike go into the new list; one left out would be rendered
        // again in the next build.
        pictureList += p.name + "\n" + key + "\n";
    }
}

void writeOutputs(const fs::path& out, const Build& build) {
    size_t written = 0, removed = 0;
    // Kept pictures have no bytes here, so writing them would empty the file.
    for (const auto& [name, output] : build.outputs)
        if (!output.keepExisting) written += writeIfChanged(out / name, output.bytes) ? 1 : 0;
    // Reads the old list, so it has to come before the new one is written over it. A file that is
    // already gone makes remove() return false and is not counted.
    for (const std::string& old : previousOutputs(out))
        if (!build.outputs.count(old) && fs::remove(out / old)) ++removed;
    std::ostringstream list;
    for (const auto& [name, output] : build.outputs) list << name << "\n";
    const std::string text = list.str();
    writeIfChanged(out / kOutputList, std::vector<uint8_t>(text.begin(), text.end()));
    std::cout << "assetc: " << build.outputs.size() << " assets, " << written << " updated, " << removed << " removed\n";
}

// Runs in three stages: gather every output in memory, check the scenes against them, then write.
// Errors from the first two stages are printed together, and the function returns 1 before
// anything is written.
int buildAll(const fs::path& src, const fs::path& out, const std::string& font, const std::string& stamp) {
    Build build;
    Sources sources;
    collectFiles(src, build);
    collectFonts(src, font, build);
    parseSources(src, sources, build);
    std::string pictureList;
    addPictures(picturesToMake(sources, build), out, font, build, pictureList);
    PictureRenderer renderer(font);
    // Each sheet makes two outputs, the picture and its plist. Sheets are drawn anew in every
    // build; writeIfChanged still spares the files that come out the same.
    for (const SheetSpec& s : sources.sheets) {
        std::vector<uint8_t> png;
        std::string plist;
        renderer.sheet(s, png, plist);
        build.add(s.sheet + ".png", std::move(png), s.where);
        build.add(s.sheet + ".plist", std::vector<uint8_t>(plist.begin(), plist.end()), s.where);
    }
    for (const SceneModel& scene : sources.scenes) build.add(scene.runtime, serialize(scene), scene.source);
    for (const SceneModel& scene : sources.scenes) {
        checkTimeline(scene, sources, build.errors);
        checkReferences(scene.pictures, build, "picture",
                        " (add it to a Resources/pictures/*.json manifest, or give the sprite \"fill\" and \"size\")",
                        build.errors);
        checkReferences(scene.plists, build, "particle file", " (put it under Resources/files/)", build.errors);
        checkReferences(scene.fonts, build, "font", " (add it to Resources/fonts.txt)", build.errors);
    }
    if (!build.errors.empty()) {
        for (const std::string& e : build.errors) std::cerr << "error: " << e << "\n";
        std::cerr << "assetc: " << build.errors.size() << " error(s); the runtime folder was not changed\n";
        return 1;
    }
    writeOutputs(out, build);
    // Written after the pictures themselves: if writing them fails, the old keys remain and the
    // changed pictures are rendered again next time.
    writeIfChanged(out / kPictureList, std::vector<uint8_t>(pictureList.begin(), pictureList.end()));
    if (!stamp.empty()) {
        // Written after every successful build, even one that changes no asset, so its time stamp
        // tells when the last one ended.
        std::ofstream(stamp, std::ios::trunc) << build.outputs.size() << "\n";
    }
    return 0;
}

int compileOne(const std::string& source, const std::string& out, const std::string& scenesDir) {
    Sources sources;
    Build build;
    // parseSources appends "scenes" itself and so needs the folder above: "Resources/scenes" gives
    // "Resources".
    if (!scenesDir.empty()) parseSources(fs::path(scenesDir).parent_path(), sources, build);
    SceneModel scene = parseScene(parseJson(readFile(source), source), source, fs::path(out).filename().string());
    std::vector<std::string> errors;
    // A scene that targets another one can be checked only when the other sources were loaded;
    // without --scenes its tracks go unchecked.
    if (scene.target.empty() || !scenesDir.empty()) checkTimeline(scene, sources, errors);
    for (const std::string& e : errors) std::cerr << "error: " << e << "\n";
    if (!errors.empty()) return 1;
    writeIfChanged(out, serialize(scene));
    return 0;
}

// Starts behind the program name and the command. The bound i + 1 < argc ignores an option in last
// place with no value after it. The first match wins, and an empty result means not given.
std::string option(int argc, char** argv, const std::string& name) {
    for (int i = 2; i + 1 < argc; ++i)
        if (argv[i] == name) return argv[i + 1];
    return "";
}

// Exit code 2 marks a wrong call, as against 1 for errors in the sources.
int usage() {
    std::cerr << "usage: assetc build --src <Resources> --out <dir> [--font <ttf>] [--stamp <file>]\n"
                 "       assetc scene <source.json> <out.csb> [--scenes <dir>]\n"
                 "       assetc dump <file.csb>\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string command = argv[1];
    // Ends the command on a SourceError that nothing below caught, such as an output that cannot
    // be written or a single scene that does not parse. A command with too few arguments falls
    // through to usage().
    try {
        if (command == "build") {
            const std::string src = option(argc, argv, "--src"), out = option(argc, argv, "--out");
            if (src.empty() || out.empty()) return usage();
            return buildAll(src, out, option(argc, argv, "--font"), option(argc, argv, "--stamp"));
        }
        if (command == "scene" && argc >= 4) return compileOne(argv[2], argv[3], option(argc, argv, "--scenes"));
        if (command == "dump" && argc >= 3) {
            const std::vector<uint8_t> bytes = readBytes(argv[2]);
            std::cout << dump(bytes.data(), bytes.size());
            return 0;
        }
    } catch (const SourceError& e) {
        std::cerr << "error: " << e.what() << "\n";
        return 1;
    }
    return usage();
}
