// The cross-promotion fetcher: asks the promotion server for the banner list and the more-games
// list, keeps the promoted names and store links in the store and downloads their pictures into
// the writable folder. Overlays read its results from the store; it talks to no screen.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/network.h"

class Promotion {
public:
    static Promotion* s_instance;
    // Creates the fetcher on first use; it then lives as long as the process.
    static Promotion* instance();

    Promotion();

    void callForLinks();
    void callforMoreApps();
    void onHttpRequestCompletedBigBanner(engine::network::HttpClient* client, engine::network::HttpResponse* response);
    void onHttpRequestCompletedMoreApps(engine::network::HttpClient* client, engine::network::HttpResponse* response);

    // Element texts of `tag` in `text`, in order. Tag names match as prefixes.
    std::vector<std::string> getData(const std::string& text, std::string tag);
    // Removes every "<...>" run in place.
    void stripTags(std::string& text);

    void downloadImageFromUrlForNewClient(std::vector<std::string> urls, std::vector<std::string> fileNames,
                                          std::string folder);
    void downloadImageMoreAppFromUrl(std::vector<std::string> urls, std::vector<std::string> fileNames,
                                     std::string folder);

    // The downloader's call-backs of the two batches.
    void onBannerImageSuccess(const engine::network::DownloadTask& task);
    void onBannerImageError(const engine::network::DownloadTask& task, int errorCode, int internalCode,
                            const std::string& errorText);
    void onMoreAppImageSuccess(const engine::network::DownloadTask& task);
    void onMoreAppImageError(const engine::network::DownloadTask& task, int errorCode, int internalCode,
                             const std::string& errorText);

    std::shared_ptr<engine::network::Downloader> downloader;
    int32_t finishedTaskCount = 0;
    std::vector<std::string> bannerNames;
    std::vector<std::string> bannerPortraits;
    std::vector<std::string> bannerLandscapes;
    std::vector<std::string> bannerLinks;
    std::vector<std::string> moreGameNames;
    std::vector<std::string> moreGameImages;
    std::vector<std::string> moreGameLinks;

private:
    // Adds one finished task and returns the count this task made.
    int32_t countFinishedTask();
    void clearListsOnError(int32_t count, const char* moreAppsLine);
    static std::string promotionBaseUrl();
    void sendListRequest(const std::string& path, void (Promotion::*handler)(engine::network::HttpClient*,
                                                                          engine::network::HttpResponse*));
    // Replies of requests still in flight when the fetcher is gone (a relaunch in one process) find
    // this expired and are dropped.
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};
