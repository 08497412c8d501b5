// promo_server --port N --root DIR [--host ADDR]
// Serves /mobileGameAd.xml, /mobileGameAd2.xml, /privacy-mobile.html and /images/* from DIR. In the
// lists, "@BASE@" becomes this server's own address, so picture links follow the chosen port.
#include <httplib.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Parses the command line, registers the routes on one HTTP server and then blocks in listen until
// SIGINT or SIGTERM stops it. The two lists and the privacy page are read from disk on each
// request, so an edited file shows up without a restart, while images go through the library's
// static mount. Handlers get their paths from Options when they are registered, so parsing has to
// come first.
struct Options {
    std::string host = "127.0.0.1";
    int port = 8765;
    std::string root = PROMO_DEFAULT_ROOT;
};

// Points at the server on main's stack, because a signal handler can't be passed any context. It
// stays null until the routes are in place.
httplib::Server* g_server = nullptr;

void stopOnSignal(int) {
    if (g_server) g_server->stop();
}

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // A flag given last, with no value after it, falls through to the usage message instead of
        // reading past argv.
        const bool hasValue = i + 1 < argc;
        if (arg == "--port" && hasValue) {
            options.port = std::atoi(argv[++i]);
        } else if (arg == "--root" && hasValue) {
            options.root = argv[++i];
        } else if (arg == "--host" && hasValue) {
            options.host = argv[++i];
        } else {
            std::fprintf(stderr, "usage: %s [--port N] [--root DIR] [--host ADDR]\n", argv[0]);
            return false;
        }
    }
    // atoi yields 0 for text such as "abc", so this range check also rejects non-numeric ports,
    // though without the usage line.
    return options.port > 0 && options.port < 65536;
}

bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    out = text.str();
    return true;
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so a replacement that contains the pattern is
    // not expanded again. The pattern must not be empty, as that matches at every position.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

void serveList(httplib::Server& server, const Options& options, const std::string& name) {
    const std::string base = "http://" + options.host + ":" + std::to_string(options.port);
    // Path and base are captured by value because the handler runs long after this function has
    // returned.
    server.Get("/" + name, [path = options.root + "/" + name, base](const httplib::Request&, httplib::Response& res) {
        std::string body;
        if (!readFile(path, body)) {
            res.status = 404;
            return;
        }
        res.set_content(replaceAll(body, "@BASE@", base), "text/xml");
    });
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) return 2;

    httplib::Server server;
    serveList(server, options, "mobileGameAd.xml");
    serveList(server, options, "mobileGameAd2.xml");
    server.Get("/privacy-mobile.html", [path = options.root + "/privacy-mobile.html"](const httplib::Request&,
                                                                                       httplib::Response& res) {
        std::string body;
        if (!readFile(path, body)) {
            res.status = 404;
            return;
        }
        res.set_content(body, "text/html");
    });
    // The mount point refuses paths that climb out of the folder.
    if (!server.set_mount_point("/images", options.root + "/images")) {
        std::fprintf(stderr, "promo_server: no images folder in %s\n", options.root.c_str());
        return 1;
    }
    server.set_logger([](const httplib::Request& req, const httplib::Response& res) {
        std::printf("%s %s -> %d\n", req.method.c_str(), req.path.c_str(), res.status);
        std::fflush(stdout);
    });

    // Set before the handlers are installed, so a signal they catch finds the server.
    g_server = &server;
    std::signal(SIGINT, stopOnSignal);
    std::signal(SIGTERM, stopOnSignal);
    std::printf("promo_server: http://%s:%d serving %s\n", options.host.c_str(), options.port, options.root.c_str());
    std::fflush(stdout);
    if (!server.listen(options.host.c_str(), options.port)) {
        std::fprintf(stderr, "promo_server: cannot listen on %s:%d\n", options.host.c_str(), options.port);
        return 1;
    }
    return 0;
}
