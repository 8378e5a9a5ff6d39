#pragma once
// What a paid rewarded video earns, in one place: the bridge tells that a video paid out
// (SDKManager::videoPaid) and this credits the player, reports the video to the server, tells the
// player and saves. The bridge then starts the cooldown and runs the requester's own handler (the
// energy, the extra time, the sign-in day...). One lives for the run beside the bridge (RunGame).
#include <string>

#include "engine/Signal.h"
#include "net/AAdInfo.h"
#include "net/AdType.h"

class VideoPayout {
  public:
    // Listens to the bridge until destroyed.
    VideoPayout();

    // One paid video of that kind; data is the host's advert information as JSON. Daily videos
    // earn nothing here (their bars move in their own handler). Outside audit mode the video is
    // reported ("addadcount") and the "watch_vedio" tip shown; then the coin and the count are
    // credited (the coin displays hear it) and the record is saved.
    static void Take(const std::string& data, AdType type);
    // Reports a watched advert to the server ("addadcount").
    static void Report(const AAdInfo& info, AdType adType);

  private:
    eng::Connection _paid;
};
