/*
 * Fetches two lists of promoted games over HTTP, keeps their names and links in UserDefault and
 * downloads the pictures that the banner and the more-games page show. Both lists take the same
 * path: the public call checks a download flag, sendListRequest sends the GET, the completion
 * handler parses and stores the reply, and a download step queues the files. A finished file sets
 * the flag, which stops further requests until the flag is cleared. The pages take the results
 * from the store, not from this object.
 */
#include "promotion/Promotion.h"

#include <algorithm>
#include <optional>

#include "engine/engine.h"
#include "promotion/PromotionParse.h"

#ifndef GAME_PROMOTION_URL
// Fallback only: a build may define the macro itself, and the "promotion.url" setting wins at run
// time. Paths are appended as they are and begin with a slash, so the base should not end in one.
#define GAME_PROMOTION_URL "http://127.0.0.1:8765"
#endif

using engine::network::DownloadTask;
using engine::network::HttpClient;
using engine::network::HttpRequest;
using engine::network::HttpResponse;

namespace {

constexpr int kConnectTimeoutSeconds = 4;
// GamePlay reads the same numbered keys for its eleven thumbnails, 0 to 10, so this count and
// kThumbnailCount belong together.
constexpr size_t kMoreAppImages = 11;

engine::UserDefault* store() { return engine::UserDefault::instance(); }

// The reply as text: everything up to the first zero byte.
std::string replyText(HttpResponse* response) {
    std::vector<char>* data = response->getResponseData();
    std::string text(data->data(), data->size());
    // Without a zero byte, find returns npos and substr keeps the whole text. An empty result
    // makes both list handlers stop as they do on a failed request.
    return text.substr(0, text.find('\0'));
}

// No HTTP answer at all: nothing listens there, or the network is down.
bool isUnanswered(HttpResponse* response) { return !response->isSucceed() && response->getResponseCode() == 0; }

// A desktop without the content server is a normal way to play: said once, not per request.
void sayServerOutOfReachOnce() {
    if (engine::Log::instance().firstTime("promotion server out of reach"))
        engine::logWarn(engine::Log::kGameTag,
                        "no promotion server answers: the banner and the more-games page show no promoted games");
}

}  // namespace

Promotion* Promotion::s_instance = nullptr;

Promotion* Promotion::instance() {
    if (!s_instance) s_instance = new Promotion();
    return s_instance;
}

Promotion::Promotion() : downloader(std::make_shared<engine::network::Downloader>()) {}

std::string Promotion::promotionBaseUrl() {
    return engine::Platform::instance().setting("promotion.url", GAME_PROMOTION_URL);
}

// Shared by both lists; the handler is a member pointer, called once the response arrives.
void Promotion::sendListRequest(const std::string& path, void (Promotion::*handler)(HttpClient*, HttpResponse*)) {
    auto* request = new HttpRequest();
    request->setRequestType(HttpRequest::Type::GET);
    request->setUrl(promotionBaseUrl() + path);
    // The response may arrive after this object is gone. The weak pointer expires with lifetime_,
    // so the handler is called through this only while the object exists; the out-of-reach message
    // needs no object and is checked first.
    std::weak_ptr<int> alive = lifetime_;
    request->setResponseCallback([this, alive, handler](HttpClient* client, HttpResponse* response) {
        if (isUnanswered(response)) sayServerOutOfReachOnce();
        if (!alive.expired()) (this->*handler)(client, response);
    });
    request->setTag("Get Response");
    HttpClient::instance()->send(request);
    // Gives up the reference that came with new; it has to follow send, which still needs the
    // request.
    request->release();
    // A setting of the whole client, made after the send as the game always did.
    HttpClient::instance()->setTimeoutForConnect(kConnectTimeoutSeconds);
}

void Promotion::callForLinks() {
    // The flag is stored, so once a banner picture has arrived later runs skip the request too,
    // until something sets the flag back to false.
    if (store()->getBoolForKey("downloadBigBanner", false)) return;
    sendListRequest("/mobileGameAd.xml", &Promotion::onHttpRequestCompletedBigBanner);
}

void Promotion::callforMoreApps() {
    engine::log("11.1");
    if (!store()->getBoolForKey("downloadmoreapps", false)) {
        engine::log("11.2");
        sendListRequest("/mobileGameAd2.xml", &Promotion::onHttpRequestCompletedMoreApps);
        engine::log("11.4");
    }
    engine::log("11.3");
}

void Promotion::onHttpRequestCompletedBigBanner(HttpClient*, HttpResponse* response) {
    std::string text = replyText(response);
    if (!response->isSucceed() || text.empty()) return;
    // Held in an optional so that it can be ended by hand before the downloads start; on an early
    // return it ends with the scope.
    std::optional<engine::UserDefault::Transaction> replyWrites(std::in_place, *store());  // land together

    store()->setStringForKey("rulesloadBiggerBannerResponce", text);
    // Parsing works on the text as the store gives it back, not on the reply directly.
    text = store()->getStringForKey("rulesloadBiggerBannerResponce", "");

    bannerNames = getData(text, "name");
    bannerPortraits = getData(text, "portrait");
    bannerLandscapes = getData(text, "landscape");
    bannerLinks = getData(text, "link");
    // All four lists need at least one entry, which makes the [0] accesses below valid. A reply
    // that stops here has already replaced the stored text and the member lists, but starts no
    // download.
    if (bannerNames.empty() || bannerPortraits.empty() || bannerLandscapes.empty() || bannerLinks.empty()) return;

    store()->setStringForKey("gameName0", bannerNames[0]);
    if (bannerNames.size() > 1) store()->setStringForKey("gameName1", bannerNames[1]);
    store()->setStringForKey("BiggBannerlinkget0", bannerLinks[0]);

    // Position decides the key: the portrait becomes index 0 and the landscape index 1, the one
    // the banner displays.
    std::vector<std::string> urls{bannerPortraits[0], bannerLandscapes[0]};
    std::vector<std::string> fileNames{"gameName0.jpg", "gameName1.jpg"};
    // Stays false until a file has arrived, so a banner opened after a failed download asks for
    // the list again.
    store()->setBoolForKey("downloadBigBanner", false);
    replyWrites.reset();  // committed before the downloads, whose call-backs write from their own thread
    downloadImageFromUrlForNewClient(urls, fileNames, "portrait1");
}

void Promotion::onHttpRequestCompletedMoreApps(HttpClient*, HttpResponse* response) {
    engine::log("p 1");
    std::string text = replyText(response);
    engine::log("p 2");
    if (!response->isSucceed() || text.empty()) return;

    engine::log("p 21");
    std::optional<engine::UserDefault::Transaction> replyWrites(std::in_place, *store());  // land together
    store()->setStringForKey("rulesloadMoreAppResponce", text);
    text = store()->getStringForKey("rulesloadMoreAppResponce", "");

    moreGameNames = getData(text, "name");
    moreGameImages = getData(text, "image");
    moreGameLinks = getData(text, "link");
    // As with the banner, one missing kind of element ends the work before names, links or
    // pictures are touched in the store.
    if (moreGameNames.empty() || moreGameImages.empty() || moreGameLinks.empty()) return;

    engine::log("p 22");
    // Written in one call: a list may hold hundreds of thousands of names.
    engine::UserDefault::Strings namesAndLinks;
    // One string is refilled for each key, which lets its buffer be reused across a long list.
    std::string key;
    for (size_t i = 0; i < moreGameNames.size(); ++i) {
        const std::string index = std::to_string(i);
        engine::log("p 22 %d", static_cast<int>(i));
        namesAndLinks.add(key.assign("moregameName").append(index), moreGameNames[i]);
        // The lists may differ in length: with 5 names and 3 links, indexes 3 and 4 get a name but
        // no link is written for them.
        if (i < moreGameLinks.size()) namesAndLinks.add(key.assign("moregamelinkget").append(index), moreGameLinks[i]);
        engine::log("p 222 %d", static_cast<int>(i));
    }
    store()->setStringsForKeys(namesAndLinks);

    engine::log("p 23");
    std::vector<std::string> urls, fileNames;
    for (size_t i = 0; i < moreGameImages.size() && i < kMoreAppImages; ++i) urls.push_back(moreGameImages[i]);
    // Always eleven names, whatever the number of pictures; the download loop stops at the shorter
    // list. Three pictures give three tasks, twenty are cut to eleven.
    for (size_t i = 0; i < kMoreAppImages; ++i) fileNames.push_back("moregameName" + std::to_string(i) + ".jpg");

    store()->setBoolForKey("downloadmoreapps", false);
    engine::log("Set True False 1");
    replyWrites.reset();  // committed before the downloads, whose call-backs write from their own thread
    downloadImageMoreAppFromUrl(urls, fileNames, "moreappsimages");
}

std::vector<std::string> Promotion::getData(const std::string& text, std::string tag) {
    return promotion_text::elements(text, tag);
}

void Promotion::stripTags(std::string& text) { promotion_text::stripTags(text); }

// Registers a path and a download task for each pair of URL and file name, ending with the shorter
// list. The folder argument is ignored: files go directly into the writable path.
void Promotion::downloadImageFromUrlForNewClient(std::vector<std::string> urls, std::vector<std::string> fileNames,
                                                 std::string /*folder*/) {
    store()->setBoolForKey("laodingImages", true);
    const std::string writable = engine::FileUtils::instance()->getWritablePath();
    for (size_t i = 0; i < urls.size() && i < fileNames.size(); ++i) {
        const std::string index = std::to_string(i);
        const std::string path = writable + fileNames[i];
        store()->setBoolForKey("downloadComplete1gameName" + index, false);
        // Stored before the file exists, so a path under this key does not mean the picture can be
        // read; "downloadBigBanner" tells the page when to try.
        store()->setStringForKey("ImagePathgameName" + index + ".png", path);
        downloader->createDownloadFileTask(urls[i], path, "");
    }
    downloader->onFileTaskSuccess = [this](const DownloadTask& t) { onBannerImageSuccess(t); };
    downloader->onTaskError = [this](const DownloadTask& t, int code, int internal, const std::string& text) {
        onBannerImageError(t, code, internal, text);
    };
}

void Promotion::downloadImageMoreAppFromUrl(std::vector<std::string> urls, std::vector<std::string> fileNames,
                                            std::string /*folder*/) {
    engine::log("d 1");
    store()->setBoolForKey("laodingImages", true);
    engine::log("d 2");
    const std::string writable = engine::FileUtils::instance()->getWritablePath();
    engine::log("d 3");
    for (size_t i = 0; i < urls.size() && i < fileNames.size(); ++i) {
        const std::string index = std::to_string(i);
        const std::string path = writable + fileNames[i];
        engine::log("d 4 :: %d ", static_cast<int>(i));
        engine::log("d 5 NP::   || ");
        store()->setBoolForKey("downloadCompletemoregameName" + index, false);
        engine::log("d 55 NP::   || ");
        // This is the key GamePlay's thumbnails look up, with the same index as the link key
        // "moregamelinkget".
        store()->setStringForKey("ImagePathmoregameName" + index + ".jpg", path);
        engine::log("d 6");
        engine::log("dd :: url : %s  , namne : %s%s", urls[i].c_str(), writable.c_str(), fileNames[i].c_str());
        downloader->createDownloadFileTask(urls[i], path, "");
        engine::log("d 7");
        downloader->onFileTaskSuccess = [this](const DownloadTask& t) { onMoreAppImageSuccess(t); };
        downloader->onTaskError = [this](const DownloadTask& t, int code, int internal, const std::string& text) {
            onMoreAppImageError(t, code, internal, text);
        };
    }
}

// Counts successes and errors of both batches in one running total and returns the new value,
// which clearListsOnError uses to choose a list.
int32_t Promotion::countFinishedTask() { return ++finishedTaskCount; }

// Runs for each finished file and writes the same values each time, so the order in which the two
// pictures finish makes no difference.
void Promotion::onBannerImageSuccess(const DownloadTask&) {
    engine::log("d 8");
    countFinishedTask();
    store()->setBoolForKey("downloadComplete1gameName0", true);
    store()->setBoolForKey("downloadComplete1gameName1", true);
    store()->setBoolForKey("internetoff", true);
    store()->setBoolForKey("downloadBigBanner", true);
}

void Promotion::onMoreAppImageSuccess(const DownloadTask& task) {
    engine::log("d 8");
    countFinishedTask();
    engine::log("Set True");
    // The first finished file already sets this, so a page built at that moment may find some
    // pictures not yet on disk; those thumbnails keep the scene file's picture.
    store()->setBoolForKey("downloadmoreapps", true);
    engine::log("fName : %s", task.storagePath.c_str());
    for (size_t i = 0; i < kMoreAppImages; ++i)
        store()->setBoolForKey("downloadCompletemoregameName" + std::to_string(i), true);
    store()->setBoolForKey("internetoff", true);
}

// Which list an error clears depends on how many tasks have finished so far, not on the batch.
void Promotion::clearListsOnError(int32_t count, const char* moreAppsLine) {
    engine::log("Error !!");
    // If the first two finished tasks both fail, the first error gives 1 and resets the banner
    // list, the second gives 2 and resets the more-games list. From 3 on, an error resets nothing.
    if (count == 1) {
        // The word NULL is stored as ordinary text; it is the false flag below that lets
        // callForLinks send its request again.
        store()->setStringForKey("rulesloadBiggerBannerResponce", "NULL");
        store()->setBoolForKey("downloadBigBanner", false);
    } else if (count == 2) {
        store()->setStringForKey("rulesloadMoreAppResponce", "NULL");
        store()->setBoolForKey("downloadmoreapps", false);
        engine::log("%s", moreAppsLine);
    }
}

void Promotion::onBannerImageError(const DownloadTask&, int, int, const std::string&) {
    clearListsOnError(countFinishedTask(), "Set True False 0");
}

// Differs from the banner's error handler only in the line that is logged when the count is 2.
void Promotion::onMoreAppImageError(const DownloadTask&, int, int, const std::string&) {
    clearListsOnError(countFinishedTask(), "Set True False 3");
}
