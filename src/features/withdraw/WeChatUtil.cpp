/*
 * Runs two exchanges with the server: one binds a WeChat account, the other claims a withdrawal
 * tier. Binding takes the ids from the player record or from the host's login, sends them as
 * "bindwechat", and marks and saves the record only after a successful answer. A withdrawal sends
 * just the tier id, then syncs the advert coin figures whether the answer is a success, a refusal
 * or unreadable, or the send fails. The callbacks capture nothing and look the managers up again
 * when they run, so they do not depend on the screen that started them.
 */
#include "features/withdraw/WeChatUtil.h"

#include "data/DataManager.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "features/RewardViewSupport.h"
#include "features/withdraw/WithDrawRules.h"
#include "net/BindWeChatReq.h"
#include "net/BindWeChatResp.h"
#include "net/NetWork.h"
#include "net/SDKManager.h"
#include "net/WithdrawReq.h"
#include "net/WithdrawResp.h"

namespace {

// Null when there is no data manager or it holds no record, so callers test the result before use.
PlayerData* player() {
    auto* dm = DataManager::Instance();
    return dm ? dm->PlayerData() : nullptr;
}

}  // namespace

void WeChatUtil::BindWeChat() {
    PlayerData* p = player();
    if (!p) return;
    // Both ids are needed to skip the login; with either one missing the host is asked for the
    // pair.
    if (!p->OpenId.empty() && !p->UserId.empty()) {
        RealBindWeChat();
        return;
    }
    auto* sdk = SDKManager::Instance();
    if (!sdk) {
        eng::Log::Error("WeChatUtil: no host bridge for the WeChat login");
        reward::ShowTipByKey("BindedWeChat_Fail");
        return;
    }
    sdk->WLogin([](const std::string& code) { WLoginCallback(code); });
}

void WeChatUtil::WLoginCallback(const std::string& callbackJson) {
    auto ids = WithDrawRules::ParseWeChatLogin(callbackJson);
    if (!ids) {
        // The answer itself carries the ids: say only what was wrong with it.
        if (!callbackJson.empty())
            eng::Log::Error("WeChatUtil: the WeChat login answer is not \"openid:userid\" with both ids");
        reward::ShowTipByKey("BindedWeChat_Fail");
        return;
    }
    PlayerData* p = player();
    if (!p) return;
    // Stored with the record once the server accepts the binding.
    p->OpenId = ids->openId;
    p->UserId = ids->userId;
    // The ids go into the record first because RealBindWeChat builds its request from there.
    // Nothing here clears them when the binding fails, so a later BindWeChat that still finds them
    // skips the login.
    RealBindWeChat();
}

void WeChatUtil::RealBindWeChat() {
    PlayerData* p = player();
    auto* net = NetWork::Instance();
    if (!p) return;
    if (!net) {
        eng::Log::Error("WeChatUtil: no server connection; bindwechat was not sent");
        reward::ShowTipByKey("BindedWeChat_Fail");
        return;
    }
    BindWeChatReq req;
    req.userId = p->UserId;
    req.openId = p->OpenId;
    net->Send(
        "bindwechat", eng::ToJson(req),
        [](const std::string& msg) {
            BindWeChatResp resp;
            std::string error;
            if (!eng::FromJson(msg, resp, &error)) {
                eng::Log::Error("WeChatUtil: the bindwechat answer cannot be read (" + error + ")");
                reward::ShowTipByKey("BindedWeChat_Fail");
                return;
            }
            if (!resp.success) {
                reward::ShowTipByKey("BindedWeChat_Fail");
                return;
            }
            reward::ShowTipByKey("BindedWeChat_Success");
            // Fetched again, not captured: the answer comes later, when the record that the
            // request was built from may have been replaced.
            auto* dm = DataManager::Instance();
            if (!dm || !dm->PlayerData()) return;
            dm->PlayerData()->BindWeChat = true;
            dm->SavePlayerData();
        },
        [] { reward::ShowTipByKey("BindedWeChat_Fail"); });
}

void WeChatUtil::sendWithDraw(int id) {
    auto* net = NetWork::Instance();
    if (!net) {
        eng::Log::Error("WeChatUtil: no server connection; withdraw of tier " + std::to_string(id) +
                        " was not sent");
        return;
    }
    WithdrawReq req;
    req.withdrawId = std::to_string(id);
    net->Send(
        "withdraw", eng::ToJson(req), [](const std::string& res) { WithDrawBack(res); },
        [] { WithDrawErr(); });
}

void WeChatUtil::WithDrawBack(const std::string& res) {
    WithdrawResp resp;
    std::string error;
    if (!eng::FromJson(res, resp, &error)) {
        // Zeros from a broken answer would wipe the player's coins: ask for the figures instead.
        eng::Log::Error("WeChatUtil: the withdraw answer cannot be read (" + error +
                        "); asking for the figures");
        WithDrawErr();
        return;
    }
    if (resp.success) reward::ShowTipByKey("withdraw_success");
    // Runs for a refusal too, since the answer carries the coin and count figures either way.
    if (auto* dm = DataManager::Instance()) dm->SyncAdCount(resp.adCoin, resp.adCount);
}

void WeChatUtil::WithDrawErr() {
    if (auto* dm = DataManager::Instance()) dm->SyncAdCount();
}
