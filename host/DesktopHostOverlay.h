#pragma once
// What the desktop host shows over the game: the rewarded video with its countdown, the
// full-screen and interstitial adverts, the feed banner, the recommendation list, the WeChat login
// prompt and the photo picker (a file dropped on the window). Kept above every view and across
// scene loads; its buttons answer the host.
#include <string>

#include "engine/Node.h"

class DesktopHost;

class DesktopHostOverlay : public eng::Behaviour {
  public:
    static constexpr const char* kNodeName = "DesktopHost";

    explicit DesktopHostOverlay(DesktopHost* host) : _host(host) {}
    // Makes the overlay node under parent (the canvas root).
    static DesktopHostOverlay* Create(eng::Node* parent, DesktopHost* host);

    // Shows what the host has waiting, hides the rest.
    void Sync();
    void Update(float dt) override;
    void DumpProps(nlohmann::json& props) const override;
    const char* TypeName() const override { return "DesktopHostOverlay"; }

  private:
    void build();
    DesktopHost* _host;
    eng::Node* _video = nullptr;
    eng::Node* _videoTime = nullptr;
    eng::Node* _videoBar = nullptr;
    eng::Node* _fullScreen = nullptr;
    eng::Node* _interaction = nullptr;
    eng::Node* _feed = nullptr;
    eng::Node* _recommend = nullptr;
    eng::Node* _wlogin = nullptr;
    eng::Node* _photo = nullptr;
};
