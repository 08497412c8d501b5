// The embedded web view. There is no web engine here: a window draws a framed placeholder with the
// address; headless, the view records what it was asked.
#pragma once
#include <string>
#include <vector>

#include "engine/node.h"

namespace engine {

class WebView : public Node {
public:
    static WebView* create();
    std::string getDescription() const override { return "WebView"; }
    void loadURL(const std::string& url);
    const std::string& getURL() const { return url_; }
    void setScalesPageToFit(bool fit) { fit_ = fit; }
    bool getScalesPageToFit() const { return fit_; }
    void draw(Renderer& renderer, const DrawState& state) override;
    // Every URL any web view was asked to load in this process (for the harness).
    static std::vector<std::string> loadedURLs();
    static void clearRecords();

private:
    WebView();
    std::string url_;
    bool fit_ = false;
};

}  // namespace engine
