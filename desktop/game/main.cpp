// The desktop game: parses the command line, loads the script if any, and runs the game headless
// or in a window.
#include <filesystem>
#include <iostream>
#include <new>

#include "engine/files.h"
#include "engine/log.h"

#include "run.h"

namespace desktop {

bool finishRun(harness::Game& game, const Options& options) {
    bool ok = true;
    if (!options.screenshot.empty()) {
        ok = game.screenshot(options.screenshot);
        if (ok) sayScreenshotWritten(options.screenshot);
        else std::cerr << "game: could not write the screenshot " << options.screenshot << '\n';
    }
    if (options.dumpTree) std::cout << game.dumpTree() << std::flush;
    return ok;
}

int runHeadless(harness::Options harnessOptions, const std::optional<harness::Script>& script,
                const Options& options) {
    try {
        harness::Game game(std::move(harnessOptions));
        game.launch();
        if (script) script->run(game, std::cout);
        return finishRun(game, options) ? 0 : 1;
    } catch (const harness::ScriptError& e) {
        std::cerr << options.script << ':' << e.line << ": " << e.reason << '\n';
    } catch (const std::exception& e) {
        std::cerr << "game: " << e.what() << '\n';
    }
    return 1;
}

}  // namespace desktop

namespace {

// Where a player's store and pictures live: ~/.local/share/quillmoor-spark/ (or under $XDG_DATA_HOME).
constexpr const char* kUserFolderName = "quillmoor-spark";

// A player's game keeps its store and pictures between launches in the per-user folder; headless
// runs and scripts start from a fresh folder, so that they are reproducible.
std::string dataDirFor(const desktop::Options& o) {
    if (!o.dataDir.empty() || o.headless || !o.script.empty()) return o.dataDir;
    engine::FileUtils* files = engine::FileUtils::instance();
    files->setUserFolderName(kUserFolderName);
    return files->getWritablePath();
}

harness::Options harnessOptionsFrom(const desktop::Options& o) {
    harness::Options h;
    h.dataDir = dataDirFor(o);
    h.resourceRoot = o.resourceRoot;
    h.promotionURL = o.promotionURL;
    h.privacyURL = o.privacyURL;
    // Scripts want a missing asset name to stop them; a player would rather keep playing.
    h.strictAssets = !o.lenient && (o.headless || !o.script.empty());
    return h;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    const std::optional<desktop::Options> options = desktop::parseOptions(argc, argv, error);
    if (!options) {
        std::cerr << "game: " << error << '\n' << desktop::usageText();
        return 2;
    }
    if (options->help) {
        std::cout << desktop::usageText();
        return 0;
    }
    if (!options->resourceRoot.empty() && !std::filesystem::is_directory(options->resourceRoot)) {
        std::cerr << "game: --resources " << options->resourceRoot << ": no such folder\n";
        return 2;
    }
    // Every line is still kept for scripts' checks; the console shows what the level asks for.
    engine::Log::instance().setConsoleLevel(options->consoleLevel);
    harness::Options h = harnessOptionsFrom(*options);
    std::optional<harness::Script> script;
    if (!options->script.empty()) {
        try {
            script = harness::Script::load(options->script);
        } catch (const harness::ScriptError& e) {
            std::cerr << options->script << ':' << e.line << ": " << e.reason << '\n';
            return 1;
        } catch (const std::bad_alloc&) {  // even the message of a failed line could not be made
            std::cerr << options->script << ": out of memory reading the script\n";
            return 1;
        }
        h.presetStore = script->presetStore();
    }
    if (options->headless) return desktop::runHeadless(std::move(h), script, *options);
    return desktop::runWindow(std::move(h), script, *options);
}
