#pragma once
// The player record's and the save store's calls into the rest of the game (settings, tables,
// the host bridge, the server, the views), gathered in one place so each has a single door.
#include <string>
#include <vector>

// The bridge's kind of rewarded video, as its int value (1 Normal, 2 DailyVideo, 3 WinPhone, 4 Sign).
using AdTypeValue = int;
inline constexpr AdTypeValue kAdTypeDailyVideo = 2;

// What the record needs of one withdrawal tier and one daily-video row.
struct WithDrawTierRow {
    int id = 0;
    int condStage = 0;
    int needCoin = 0;
    int withDrawFlag = 0;
};
struct VideoRewardRow {
    int id = 0;
    float firstDegree = 0;
    float secondDegree = 0;
    float thirdDegree = 0;
    float fourthDegree = 0;
};

class DataManagerLinks {
  public:
    // Rows of the withdrawal and daily-video tables, in table order.
    static std::vector<WithDrawTierRow> withDrawTiers();
    static std::vector<VideoRewardRow> videoRewards();

    // Settings of the settings table; the ones without a default raise when the key is missing.
    static int configInt(const std::string& key);
    static int configInt(const std::string& key, int defaultValue);
    static float configFloat(const std::string& key);

    // The device's unique identifier, "" when there is none.
    static std::string deviceIdentifier();

    // Host bridge.
    static bool inAudit();
    static void sdkRegister(const std::string& guid);
    static void sdkLogin(const std::string& guid);
    static int hostVersion();

    // Server messages.
    static void sendAddAdCount(AdTypeValue type, const std::string& adInfoJson);
    static void sendSyncAdCount();
    static void sendWithDraw(int id);

    // Views.
    static void showTipByKey(const std::string& key);
    static void freshWithDraw();
    static void freshCoin();
};
