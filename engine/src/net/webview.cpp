/*
 * Shows a web address on a drawn panel instead of loading the page. loadURL keeps the address for
 * draw and also adds it to a list shared by all views, which grows, repeats included, until
 * clearRecords; a mutex guards that list but not the view's own url_.
 */
#include "engine/webview.h"

#include <mutex>

#include "engine/render.h"

namespace engine {

namespace {

std::mutex g_recordsMutex;
std::vector<std::string> g_loadedURLs;

constexpr Color4B kPanel{245, 245, 245, 255};
constexpr Color4B kFrame{60, 60, 60, 255};
constexpr Color4B kText{20, 20, 20, 255};
constexpr float kTextSize = 18.f;
constexpr float kMargin = 12.f;

}  // namespace

WebView* WebView::create() {
    auto* view = new WebView();
    view->autorelease();
    return view;
}

WebView::WebView() = default;

void WebView::loadURL(const std::string& url) {
    url_ = url;
    std::lock_guard<std::mutex> lock(g_recordsMutex);
    g_loadedURLs.push_back(url);
}

// No page engine here: a framed panel that shows which address would be on it.
void WebView::draw(Renderer& renderer, const DrawState& state) {
    const Size& size = getContentSize();
    const Rect area(0, 0, size.width, size.height);
    renderer.drawRect(area, state.world, kPanel, true);
    renderer.drawRect(area, state.world, kFrame, false);
    // With y up, the text's lower edge is found from the top: a height of 200 gives 200 - 12 - 18
    // = 170.
    renderer.drawText(url_, Vec2(kMargin, size.height - kMargin - kTextSize), kTextSize, state.world, kText);
}

std::vector<std::string> WebView::loadedURLs() {
    std::lock_guard<std::mutex> lock(g_recordsMutex);
    // Returns a copy made under the lock, so the caller can walk it while views go on loading.
    return g_loadedURLs;
}

void WebView::clearRecords() {
    std::lock_guard<std::mutex> lock(g_recordsMutex);
    g_loadedURLs.clear();
}

}  // namespace engine
