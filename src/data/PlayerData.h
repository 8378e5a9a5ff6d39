#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "data/SignData.h"
#include "data/VideoData.h"
#include "data/WinPhoneData.h"
#include "data/WithDrawData.h"
#include "engine/DateTime.h"
#include "engine/Json.h"
#include "net/AdType.h"

// All of one player's progress. DataManager owns the one live record and saves it whole after
// every change; features change the fields in place. The field order is the stored key order.
class PlayerData {
  public:
    bool IsNewPlayer = false;
    int GameLevel = 0;
    std::string Id;
    std::string NickName;
    std::string HeadName;
    int Energy = 0;
    int adCoin = 0;
    int adCount = 0;
    int todayVideoNum = 0;
    int todayAddEengryNum = 0;
    std::string LoginDateTime;  // "yyyy-MM-dd HH:mm:ss"
    bool InGuide = false;
    int GuideStep = 0;
    std::string GUID;
    bool BindWeChat = false;
    std::string OpenId;
    std::string UserId;
    std::vector<WithDrawData> drawDatas;
    std::vector<VideoData> videos;
    std::vector<int> books;
    SignData signData;
    WinPhoneData winphoneData;
    int64_t EndTime = 0;  // local ticks of the last save
    bool Guiding = false;

    PINTU_JSON(PlayerData, IsNewPlayer, GameLevel, Id, NickName, HeadName, Energy, adCoin, adCount,
               todayVideoNum, todayAddEengryNum, LoginDateTime, InGuide, GuideStep, GUID, BindWeChat, OpenId,
               UserId, drawDatas, videos, books, signData, winphoneData, EndTime, Guiding)

    // A brand-new record (Energy is left 0 for the caller); reports the new player to the host.
    static PlayerData CreatePlayerData();

    // Moves LoginDateTime to now on the first load of a new day.
    void DailyRefresh();
    // LoginDateTime as a date-time; the minimum date-time when it cannot be read.
    eng::DateTime getLoginDataTime() const;
    void setLoginDataTime(eng::DateTime time);

    // Grow drawDatas / videos to the length of their tables; existing entries are kept.
    void initWithDraw();
    void initVideo();

    // The entry of that tier, or null.
    WithDrawData* GetWithDrawData(int id);
    // Unlocks a picture of the book (no duplicates). Does not save.
    void unLockBook(int id);
    // Spends advert coins (no lower bound; callers check) and tells the coin displays. Does not save.
    void useAdCoin(int num);

    // Credits one paid-out rewarded video (daily videos excepted): an advert coin and an advert
    // count, told to the coin displays. Does not save (VideoPayout reports, tips and saves).
    void AddAdCount(AdType type);

    // The player identifier from the device identifier: at most 64 characters, or a random
    // 32-hex GUID when the device has none.
    static std::string MakeGUID(const std::string& deviceId);
};
