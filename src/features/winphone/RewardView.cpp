/*
 * Shows one gain and holds the player on it for a moment. OnEnter reads the type and amount, picks
 * the picture, starts an advert and locks both buttons. DialogLock then decides when unlock runs,
 * either at once from OnEnter or later from Update. Both buttons lead to hideMe, which closes the
 * top dialog.
 */
#include "features/winphone/RewardView.h"

#include <any>

#include "engine/Layouts.h"
#include "engine/Log.h"
#include "net/SDKManager.h"
#include "tables/Config.h"
#include "ui/AtlasManager.h"
#include "ui/UIManager.h"

namespace {
template <class T>
T argOr(const UIParams& obj, size_t i, T fallback) {
    // The pointer form of any_cast gives null on a type mismatch instead of throwing. The type
    // must match exactly: a long passed where an int is asked for yields the fallback.
    if (i >= obj.size()) return fallback;
    if (const T* v = std::any_cast<T>(&obj[i])) return *v;
    return fallback;
}
}  // namespace

void RewardView::bind() {
    if (_bound) return;
    _bound = true;
    btnClose = eng::Layouts::Bind<eng::Button>(node(), "btnClose");
    btnSure = eng::Layouts::Bind<eng::Button>(node(), "btnSure");
    desc = eng::Layouts::Bind<eng::Text>(node(), "desc");
    imgHb = eng::Layouts::Bind<eng::Image>(node(), "imgHb");
    imgChip = eng::Layouts::Bind<eng::Image>(node(), "imgChip");
    imgEnenry = eng::Layouts::Bind<eng::Image>(node(), "imgEnenry");
}

void RewardView::Init() {
    UIBase::Init();
    bind();
    for (eng::Button* b : {btnClose, btnSure})
        if (b) b->onClick.AddListener([this] { hideMe(); });
}

void RewardView::OnEnter(const UIParams& obj) {
    UIBase::OnEnter(obj);
    bind();
    // Bad arguments are logged but the dialog still opens with the defaults, Money and 0: the
    // caption reads "x0" and none of the three pictures is shown.
    if (obj.size() < 2 || !std::any_cast<ERewardType>(&obj[0]) || !std::any_cast<int>(&obj[1]))
        eng::Log::Error("RewardView: opened without a reward type and an amount");
    ERewardType type = argOr(obj, 0, ERewardType::Money);
    int amount = argOr(obj, 1, 0);
    if (imgHb) imgHb->node()->SetActive(type == ERewardType::WinPhone_MoneyChip);
    if (imgChip) imgChip->node()->SetActive(type == ERewardType::WinPhone_PhoneChip);
    if (imgEnenry) imgEnenry->node()->SetActive(type == ERewardType::Energy);
    if (desc) desc->SetText("x" + std::to_string(amount));
    if (SDKManager* sdk = SDKManager::Instance()) sdk->PlayFeedAd();
    if (btnClose) btnClose->node()->SetActive(false);
    if (AtlasManager* atlas = AtlasManager::Instance(); atlas && btnSure)
        atlas->SetButtonEnable(btnSure, false);
    // Must follow the locking above: when start returns true the buttons are released right here,
    // and locking afterwards would undo that.
    if (lock.start(Config::Get<float>("delayTime"))) unlock();
}

void RewardView::Update(float dt) {
    if (lock.tick(dt)) unlock();
}

void RewardView::unlock() {
    if (btnClose) btnClose->node()->SetActive(true);
    if (AtlasManager* atlas = AtlasManager::Instance(); atlas && btnSure)
        atlas->SetButtonEnable(btnSure, true);
}

void RewardView::hideMe() {
    if (UIManager* ui = UIManager::Instance()) ui->CloseTopUI();
}

void RewardView::DumpProps(nlohmann::json& props) const {
    UIBase::DumpProps(props);
    props["delayTime"] = lock.delayTime;
}
