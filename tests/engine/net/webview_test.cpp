// The web view stand-in: records what it is asked and draws a framed panel with the address.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/render.h"
#include "engine/webview.h"

namespace {

// Stands in for a real renderer and keeps rectangles and texts in call order, so a test can check
// what was drawn without pixels. Textures, colours and transforms are ignored.
struct RecordingRenderer : engine::Renderer {
    void drawTexture(engine::Texture2D*, const engine::Rect&, const engine::Size&, const engine::AffineTransform&,
                     engine::Color3B, uint8_t, bool, bool, bool) override {}
    void drawRect(const engine::Rect& rect, const engine::AffineTransform&, engine::Color4B, bool filled) override {
        // The flag tells a filled rectangle from an outline.
        rects.push_back({rect, filled});
    }
    void drawText(const std::string& text, engine::Vec2, float, const engine::AffineTransform&,
                  engine::Color4B) override {
        texts.push_back(text);
    }
    std::vector<std::pair<engine::Rect, bool>> rects;
    std::vector<std::string> texts;
};

}  // namespace

TEST(WebView, RecordsAndDrawsItsAddress) {
    // The records belong to the class and not to one view, so addresses left by an earlier test
    // would break the exact comparison below.
    engine::WebView::clearRecords();
    engine::RefPtr<engine::WebView> view(engine::WebView::create());
    engine::AutoreleasePool::instance().drain();  // the test holds the only reference
    view->setContentSize(engine::Size(600, 400));
    view->setPosition(engine::Vec2(480, 320));
    view->setScalesPageToFit(true);
    view->loadURL("http://127.0.0.1:8765/privacy-mobile.html");

    EXPECT_TRUE(view->getScalesPageToFit());
    EXPECT_EQ(view->getURL(), "http://127.0.0.1:8765/privacy-mobile.html");
    EXPECT_EQ(engine::WebView::loadedURLs(), std::vector<std::string>{"http://127.0.0.1:8765/privacy-mobile.html"});

    RecordingRenderer renderer;
    view->draw(renderer, engine::DrawState{});
    // Asserted, not expected, because the next lines index both entries. The filled panel must
    // come first and its outline second, or the fill would cover the frame.
    ASSERT_EQ(renderer.rects.size(), 2u);
    EXPECT_EQ(renderer.rects[0].first.size.width, 600);
    EXPECT_TRUE(renderer.rects[0].second);
    EXPECT_FALSE(renderer.rects[1].second);
    EXPECT_EQ(renderer.texts, std::vector<std::string>{"http://127.0.0.1:8765/privacy-mobile.html"});
}
