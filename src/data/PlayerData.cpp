#include "data/PlayerData.h"

#include <algorithm>

#include "data/DataManager.h"
#include "data/MyMath.h"
#include "data/TimeUtils.h"
#include "data/VideoUtil.h"
#include "data/WithDrawUtil.h"
#include "engine/Device.h"
#include "engine/Random.h"
#include "net/SDKManager.h"
#include "tables/TableManager.h"
#include "tables/WithDrawTbl.h"
#include "tables/WithDrawVideoTbl.h"

namespace {

constexpr const char* kTimePattern = "yyyy-MM-dd HH:mm:ss";

// Uniform integer in [from, to): the upper bound never occurs.
int rangeHalfOpen(int from, int to) {
    return eng::Random::Range(from, to - 1);
}

}  // namespace

PlayerData PlayerData::CreatePlayerData() {
    PlayerData p;
    p.IsNewPlayer = true;
    p.GameLevel = 1;
    p.adCount = 0;
    p.NickName = "游客" + std::to_string(rangeHalfOpen(10000, 99999));
    p.Id = std::to_string(rangeHalfOpen(100000000, 999999999));
    p.HeadName = "icon_head_" + std::to_string(rangeHalfOpen(1, 16));
    p.LoginDateTime = eng::Clock::Now().Format(kTimePattern);
    p.BindWeChat = false;
    p.InGuide = true;
    p.GuideStep = 1;
    p.Guiding = true;
    p.signData = SignData();
    p.signData.Init();
    p.winphoneData = WinPhoneData();
    p.winphoneData.Init();
    p.GUID = MakeGUID(eng::Device::UniqueIdentifier());
    if (auto* sdk = SDKManager::Instance()) sdk->host().SDKRegister(p.GUID);
    return p;
}

std::string PlayerData::MakeGUID(const std::string& deviceId) {
    // A device without an identifier gets a different GUID for each new record.
    if (deviceId.empty()) return eng::Random::Hex(32);
    return deviceId.size() >= 65 ? deviceId.substr(0, 64) : deviceId;
}

void PlayerData::DailyRefresh() {
    // An unreadable date counts as long ago, so it is repaired on the spot.
    if (TimeUtils::IsDailyFirst(getLoginDataTime().Ticks())) setLoginDataTime(eng::Clock::Now());
}

eng::DateTime PlayerData::getLoginDataTime() const {
    return eng::DateTime::ParseExact(LoginDateTime, kTimePattern).value_or(eng::DateTime::MinValue());
}

void PlayerData::setLoginDataTime(eng::DateTime time) {
    // The pattern ends at seconds, so any finer part of the time is lost on storing.
    LoginDateTime = time.Format(kTimePattern);
}

void PlayerData::initWithDraw() {
    // Matched to the table by position: the list grows with the table and never shrinks.
    auto table = TableManager::GetTable<WithDrawTbl>();
    if (!table) return;
    const auto& tiers = table->list;
    // With 3 saved entries and 5 tiers, only positions 3 and 4 are added. New tiers must therefore
    // go at the end of the table: one inserted earlier would be missed and the last tier's id
    // added twice.
    for (size_t i = drawDatas.size(); i < tiers.size(); ++i) {
        WithDrawData d;
        d.id = tiers[i].id;
        d.isFinish = false;
        // Decided once, from the level at this moment; entries already in the list are not
        // unlocked here.
        d.unlock = WithDrawUtil::CanUnlock(&tiers[i], GameLevel);
        drawDatas.push_back(d);
    }
}

void PlayerData::initVideo() {
    auto table = TableManager::GetTable<WithDrawVideoTbl>();
    // A missing table counts as length 0, so existing videos stay. Numbers passed to GenerateData
    // start at 1: an empty list first asks for 1.
    size_t m = table ? table->list.size() : 0;
    while (videos.size() < m) videos.push_back(VideoUtil::GenerateData(static_cast<int>(videos.size()) + 1));
}

WithDrawData* PlayerData::GetWithDrawData(int id) {
    auto it =
        std::find_if(drawDatas.begin(), drawDatas.end(), [id](const WithDrawData& d) { return d.id == id; });
    // The pointer leads into drawDatas, so it must not be kept across a call that grows the list,
    // such as initWithDraw.
    return it == drawDatas.end() ? nullptr : &*it;
}

void PlayerData::unLockBook(int id) {
    if (std::find(books.begin(), books.end(), id) != books.end()) return;
    books.push_back(id);
    DataManager::changed().book.Emit();
}

void PlayerData::useAdCoin(int num) {
    adCoin = MyMath::AddClamped(adCoin, -int64_t{num});
    DataManager::changed().withdrawal.Emit();
    DataManager::changed().coins.Emit();
}

void PlayerData::AddAdCount(AdType type) {
    // Daily videos pay through their own progress bars.
    if (!EarnsAdCoin(type)) return;
    adCoin = MyMath::AddClamped(adCoin, 1);
    adCount = MyMath::AddClamped(adCount, 1);
    DataManager::changed().withdrawal.Emit();
    DataManager::changed().coins.Emit();
}
