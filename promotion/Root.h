// The game's bridge to the advertising of the app's Android activity.
#pragma once
#include <string>

class Root {
public:
    static Root* RootObject;
    // Creates the bridge on first use; it then lives as long as the process.
    static Root* instance();

    Root();
    void loadAds(int n);
    void showAds(int n);
    void hideAds(int n);

    std::string deviceId;
};
