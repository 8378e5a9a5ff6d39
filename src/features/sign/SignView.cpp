/*
 * Runs the daily sign-in: it checks whether today can be signed, asks for a video where one is
 * due, records the sign-in and redraws the calendar. signHandler starts the process and
 * ClickSignBack completes it, either directly or from the video's callback. Both check the rules,
 * since time may pass between them. The sign record in the player data is the shared state, and
 * freshPanel draws the button and strip from it.
 */
#include "features/sign/SignView.h"

#include "data/DataManager.h"
#include "engine/Layouts.h"
#include "engine/Log.h"
#include "features/RewardViewSupport.h"
#include "features/sign/SignRules.h"
#include "net/SDKManager.h"
#include "tables/SignTbl.h"
#include "tables/TableManager.h"
#include "ui/AtlasManager.h"
#include "ui/TipsView.h"
#include "ui/UIManager.h"

namespace {

// Points into the live player data, so changes made through it are what SavePlayerData later
// stores. Null when the manager or the player data is not there.
SignData* signData() {
    auto* dm = DataManager::Instance();
    return dm && dm->PlayerData() ? &dm->PlayerData()->signData : nullptr;
}

const std::vector<SignConfig>* signTable() {
    auto table = TableManager::GetTable<SignTbl>();
    return table ? &table->list : nullptr;
}

}  // namespace

// The guard matters for more than speed: the listeners are added here, and a second pass would
// make one tap sign twice. It also lets the strip's left edge be measured before freshPanel first
// resizes it.
void SignView::bind() {
    if (_bound) return;
    _bound = true;
    Pop = node()->FindDeep("panel");
    btnSign = eng::Layouts::Bind<eng::Button>(node(), "btnSign");
    btnClose = eng::Layouts::Bind<eng::Button>(node(), "btnClose");
    progSign = eng::Layouts::Bind<eng::Image>(node(), "progSign");
    // The day cells in calendar order, as laid out.
    SignDayItemList = node()->GetComponentsInChildren<SignItem>(true);
    // The strip grows rightwards from where the layout starts it.
    if (progSign) _stripLeft = progSign->node()->localPosition.x - progSign->node()->size.x / 2;
    if (btnSign) btnSign->onClick.AddListener([this] { signHandler(); });
    if (btnClose) btnClose->onClick.AddListener([this] { hideMe(); });
}

void SignView::Init() {
    UIBase::Init();
    bind();
}

void SignView::OnEnter(const UIParams& obj) {
    UIBase::OnEnter(obj);
    bind();
    freshPanel();
}

// A missing record counts as not signed, so callers that go on to sign must check for it
// themselves, as signHandler does. The date argument is ignored; Signed() decides.
bool SignView::IsCanSign(bool showTip, eng::DateTime) {
    SignData* sign = signData();
    if (!sign || !sign->Signed()) return true;
    if (showTip) {
        if (auto* tips = TipsView::Instance()) tips->Show(reward::Text("sign_haveSignToday"));
    }
    return false;
}

void SignView::signHandler() {
    SignData* sign = signData();
    const auto* table = signTable();
    if (!sign || !table) return;
    if (!IsCanSign(true, eng::Clock::Now())) {
        // Follows the tip IsCanSign has just shown, so a day already signed gives two messages.
        reward::ShowTipByKey("sign_fail");
        return;
    }
    int day = sign->GetDayNumber();
    // False is passed because IsCanSign has already ruled out a signed day; what is left to refuse
    // is a day outside the calendar.
    if (SignRules::Check(false, day, sign->SignTimeList.size(), table->size()) != SignRules::Refusal::None) {
        // Before the calendar's first day or after its seventh: nothing to sign.
        reward::ShowTipByKey("sign_fail");
        return;
    }
    // Days count from 1 and the table from 0, so day 3 reads entry 2. The check above has to come
    // first, as day 0 would turn into a huge index.
    const SignConfig& record = (*table)[static_cast<size_t>(day - 1)];
    // Free by the day's place in the calendar, not by the number of sign-ins: a player who missed
    // day 1 gets the video on day 2.
    if (record.day == 1) {
        ClickSignBack();
        return;
    }
    auto* sdk = SDKManager::Instance();
    if (!sdk) {
        eng::Log::Error("SignView: no host bridge to ask for the sign-in video");
        return;
    }
    // The handler may outlive this view (a scene change while the video runs).
    eng::NodeRef self(node());
    sdk->PlayVideoAd(AdType::Sign, [self] {
        if (auto* n = self.get())
            if (auto* view = n->GetComponent<SignView>()) view->ClickSignBack();
    });
}

void SignView::ClickSignBack() {
    SignData* sign = signData();
    const auto* table = signTable();
    if (!sign || !table) return;
    // Checked again: the video may end after midnight, on a day already signed or past the
    // calendar.
    if (SignRules::Check(sign->Signed(), sign->GetDayNumber(), sign->SignTimeList.size(), table->size()) !=
        SignRules::Refusal::None) {
        reward::ShowTipByKey("sign_fail");
        return;
    }
    reward::ShowTipByKey("sign_success");
    // The clock is read at completion, so a video that ends after midnight is stored under the new
    // day. The entry must be added before the save and the redraw, which both rely on it.
    sign->SignTimeList.push_back(eng::Clock::Now().Format(SignData::kDatePattern));
    if (auto* dm = DataManager::Instance()) dm->SavePlayerData();
    freshPanel();
}

void SignView::freshPanel() {
    const auto* table = signTable();
    for (size_t k = 0; k < SignDayItemList.size(); ++k) {
        // A cell beyond the table gets no record but still its day number, which is enough to draw
        // it.
        const SignConfig* record = table && k < table->size() ? &(*table)[k] : nullptr;
        SignDayItemList[k]->setData(record, static_cast<int>(k) + 1);
    }
    if (btnSign) {
        auto* image = btnSign->node()->GetComponent<eng::Image>();
        // Asked without the tip, as this is only drawing. The button is greyed but not disabled
        // here, so a tap still reaches signHandler and gets its message.
        bool canSign = IsCanSign(false, eng::Clock::Now());
        if (auto* atlas = AtlasManager::Instance()) {
            if (canSign)
                atlas->SetImageNormal(image);
            else
                atlas->SetImageGray(image);
        } else if (image) {
            image->gray = !canSign;
        }
        if (auto* label = eng::Layouts::Bind<eng::Text>(btnSign->node(), "label"))
            label->SetText(reward::Text(canSign ? "sign_btn" : "sign_btnDone"));
    }
    if (progSign) {
        SignData* sign = signData();
        float width = SignRules::StripWidth(sign ? sign->SignTimeList.size() : 0);
        progSign->node()->size.x = width;
        // The position is the strip's centre, so it moves by half the width to hold the left edge
        // still: with the edge at 10 and a width of 80, the centre goes to 50.
        progSign->node()->localPosition.x = _stripLeft + width / 2;
    }
}

void SignView::hideMe() {
    if (auto* ui = UIManager::Instance()) ui->CloseUI();
    reward::ContinueGame();
}
