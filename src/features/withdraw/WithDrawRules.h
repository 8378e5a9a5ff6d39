#pragma once
// What a withdrawal row shows and whether its claim may go ahead, and how the host's WeChat login
// answer is read. No engine parts: the row feeds it what the record and the table say.
#include <cstdint>
#include <optional>
#include <string>

class WithDrawRules {
  public:
    // One row of the list is this many layout units high.
    static constexpr float kRowHeight = 100;
    // A fresh claim shows its time note this long.
    static constexpr int64_t kTimeNoteSeconds = 48 * 3600;
    static constexpr int64_t kTicksPerSecond = 10'000'000;

    // The first reason that stops a claim, in the order the player is told.
    enum class Refusal {
        None,
        Finished,        // "withdraw_finish"
        NotCurrent,      // "withdraw_lastRed"
        NotEnoughCoins,  // "withdraw_adCoin"
        NeedLevel,       // "withdraw_needLevel" with condStage
    };
    struct Claim {
        bool isFinish = false;
        int id = 0;
        int currentId = 0;
        int adCoin = 0;
        int needCoin = 0;
        int gameLevel = 0;
        int condStage = 0;
    };
    static Refusal Check(const Claim& c);
    // The localization key of a refusal ("" for None).
    static const char* TipKey(Refusal r);

    // The row's bar: stages cleared against the tier's condition, 0 to 1; full for condStage 0.
    static float Progress(int gameLevel, int condStage);
    // Whether a claim made at claimTicks still shows its time note at nowTicks.
    static bool ShowTimeNote(int64_t claimTicks, int64_t nowTicks);
    // Vertical position of the list that brings the current tier's row to the top.
    static float ContentY(int withDrawId) { return kRowHeight * static_cast<float>(withDrawId) - kRowHeight; }

    struct WeChatIds {
        std::string openId;
        std::string userId;
    };
    // The host's login answer "openid:userid"; none for an empty answer, one with no colon, or
    // one whose open id or user id is empty.
    static std::optional<WeChatIds> ParseWeChatLogin(const std::string& answer);
};
