// Temporary: the platform's network, web view and JNI pieces until their real versions land.
#include "engine/jni_bridge.h"
#include "engine/network.h"
#include "engine/webview.h"

namespace engine::network {
// Kept so that the getter returns what the setter stored; no request uses it.
struct HttpClient::Impl { int timeout = 30; };
HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {}
HttpClient::~HttpClient() = default;
static HttpClient* g_client = nullptr;
// Made on first use; after destroyInstance the next call makes a new client, with its timeout back
// at 30.
HttpClient* HttpClient::getInstance() { if (!g_client) g_client = new HttpClient(); return g_client; }
void HttpClient::destroyInstance() { delete g_client; g_client = nullptr; }
// Drops the request: no transfer starts and no callback runs.
void HttpClient::send(HttpRequest*) {}
void HttpClient::setTimeoutForConnect(int s) { impl_->timeout = s; }
int HttpClient::getTimeoutForConnect() const { return impl_->timeout; }
struct Downloader::Impl {};
Downloader::Downloader() : impl_(std::make_shared<Impl>()) {}
Downloader::~Downloader() = default;
// Returns a filled-in task but starts no transfer, writes no file and reports neither success nor
// error. The fields go in as identifier, address, path, which is not the parameter order.
std::shared_ptr<const DownloadTask> Downloader::createDownloadFileTask(const std::string& url, const std::string& path,
                                                                        const std::string& id) {
    return std::make_shared<DownloadTask>(DownloadTask{id, url, path});
}
}  // namespace engine::network

namespace engine {
void JniBridge::setJavaVM(void*) {}
void* JniBridge::getJavaVM() { return nullptr; }
// The same answer as jni_bridge.cpp gives with no VM set, though here nothing is recorded.
bool JniBridge::callStaticVoidInt(const std::string&, const std::string&, int) { return false; }
bool JniBridge::callStaticString(const std::string&, const std::string&, std::string&) { return false; }
std::vector<BridgeCall> JniBridge::calls() { return {}; }
void JniBridge::clearCalls() {}
WebView* WebView::create() { auto* v = new WebView(); v->autorelease(); return v; }
WebView::WebView() = default;
// Only stores the address; loadedURLs stays empty whatever was loaded.
void WebView::loadURL(const std::string& url) { url_ = url; }
void WebView::draw(Renderer&, const DrawState&) {}
std::vector<std::string> WebView::loadedURLs() { return {}; }
void WebView::clearRecords() {}
}  // namespace engine
