/*
 * Decides withdrawal questions from the arguments alone, keeping no state between calls. Check
 * returns the first refusal that applies and TipKey turns it into a text key, while Progress and
 * ShowTimeNote drive what a row displays. ParseWeChatLogin splits the login answer into its two
 * ids.
 */
#include "features/withdraw/WithDrawRules.h"

#include <algorithm>

WithDrawRules::Refusal WithDrawRules::Check(const Claim& c) {
    if (c.isFinish) return Refusal::Finished;
    if (c.id != c.currentId) return Refusal::NotCurrent;
    if (c.adCoin < c.needCoin) return Refusal::NotEnoughCoins;
    // The level must be past the stage: with condStage 5, level 5 is refused and level 6 passes.
    if (c.gameLevel <= c.condStage) return Refusal::NeedLevel;
    return Refusal::None;
}

const char* WithDrawRules::TipKey(Refusal r) {
    switch (r) {
        case Refusal::Finished:
            return "withdraw_finish";
        case Refusal::NotCurrent:
            return "withdraw_lastRed";
        case Refusal::NotEnoughCoins:
            return "withdraw_adCoin";
        case Refusal::NeedLevel:
            return "withdraw_needLevel";
        case Refusal::None:
            break;
    }
    return "";
}

float WithDrawRules::Progress(int gameLevel, int condStage) {
    if (condStage <= 0) return 1;
    // At level 4 three stages are cleared, so condStage 5 gives 3 / 5 = 0.6. Level 6 fills the
    // bar, just where Check stops refusing.
    float p = (static_cast<float>(gameLevel) - 1) / static_cast<float>(condStage);
    return std::clamp(p, 0.0f, 1.0f);
}

bool WithDrawRules::ShowTimeNote(int64_t claimTicks, int64_t nowTicks) {
    // A claim "in the future" (clock moved back) counts as fresh.
    if (nowTicks < claimTicks) return true;
    // Unsigned: a claim time of the minimum date-time is long past, not an overflow.
    uint64_t elapsed = static_cast<uint64_t>(nowTicks) - static_cast<uint64_t>(claimTicks);
    // At exactly 48 hours the note is already gone.
    return elapsed < static_cast<uint64_t>(kTimeNoteSeconds * kTicksPerSecond);
}

std::optional<WithDrawRules::WeChatIds> WithDrawRules::ParseWeChatLogin(const std::string& answer) {
    size_t colon = answer.find(':');
    if (colon == std::string::npos) return std::nullopt;
    WeChatIds ids;
    ids.openId = answer.substr(0, colon);
    // The second piece ends at a further colon, if any.
    size_t end = answer.find(':', colon + 1);
    // "a:b:c" gives "a" and "b"; the rest is dropped.
    ids.userId = answer.substr(colon + 1, end == std::string::npos ? std::string::npos : end - colon - 1);
    if (ids.openId.empty() || ids.userId.empty()) return std::nullopt;
    return ids;
}
