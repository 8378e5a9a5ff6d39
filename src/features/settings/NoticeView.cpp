/*
 * Shows one message and holds back both ways out for a moment. OnEnter sets the text, starts the
 * lock and puts the buttons in their locked state; unlock reverses that, either at once or from
 * Update when the delay runs out.
 */
#include "features/settings/NoticeView.h"

#include <string>

#include "engine/Layouts.h"
#include "net/SDKManager.h"
#include "tables/Config.h"
#include "ui/UIManager.h"

void NoticeView::bind() {
    if (_bound) return;
    _bound = true;
    btnClose = eng::Layouts::Bind<eng::Button>(node(), "btnClose");
    btnSure = eng::Layouts::Bind<eng::Button>(node(), "btnSure");
    desc = eng::Layouts::Bind<eng::Text>(node(), "desc");
    // Pop keeps its earlier value when the layout has no node of that name.
    if (eng::Node* panel = node()->FindDeep("Pop")) Pop = panel;
}

void NoticeView::Init() {
    UIBase::Init();
    bind();
    if (btnClose) btnClose->onClick.AddListener([this] { hideMe(); });
    if (btnSure) btnSure->onClick.AddListener([this] { hideMe(); });
}

void NoticeView::OnEnter(const UIParams& obj) {
    bind();
    UIBase::OnEnter(obj);
    const std::string* text = obj.empty() ? nullptr : std::any_cast<std::string>(&obj[0]);
    if (desc) desc->SetText(text ? *text : std::string());
    if (SDKManager* sdk = SDKManager::Instance()) sdk->PlayFeedAd();
    bool open = lock.start(Config::Get<float>("delayTime"));
    if (btnClose) btnClose->node()->SetActive(false);
    SetButtonEnable(btnSure, false);
    // The buttons are locked first and released here if start reports no wait, so a view opened
    // again does not keep its earlier button state.
    if (open) unlock();
}

void NoticeView::unlock() {
    if (btnClose) btnClose->node()->SetActive(true);
    SetButtonEnable(btnSure, true);
}

void NoticeView::Update(float dt) {
    if (lock.tick(dt)) unlock();
}

void NoticeView::hideMe() {
    if (UIManager* ui = UIManager::Instance()) ui->CloseUI();
}

void NoticeView::DumpProps(nlohmann::json& props) const {
    UIBase::DumpProps(props);
    props["delayTime"] = lock.delayTime;
    props["locked"] = lock.locked();
}
