/*
 * Shows one withdrawal tier and handles the press that claims it. setData is the way in: it keeps
 * its own copies of the record's entry and the tier's table row, and the fresh methods draw from
 * those. ClickGet gathers the current figures, leaves the verdict to WithDrawRules, requires a
 * bound WeChat account and then has DataManager make the withdrawal. Afterwards the row is filled
 * again from the record, since its copy does not follow changes there.
 */
#include "features/withdraw/WithDrawItem.h"

#include "data/DataManager.h"
#include "engine/Layouts.h"
#include "features/RewardViewSupport.h"
#include "features/withdraw/WeChatUtil.h"
#include "features/withdraw/WithDrawRules.h"
#include "features/withdraw/WithDrawView.h"
#include "tables/TableManager.h"
#include "tables/WithDrawTbl.h"
#include "ui/AtlasManager.h"

namespace {

// Gives the manager only when it holds a player record, so callers that get a result may use
// PlayerData() without testing it.
DataManager* data() {
    auto* dm = DataManager::Instance();
    return dm && dm->PlayerData() ? dm : nullptr;
}

}  // namespace

void WithDrawItem::Awake() {
    // A layout or a copy attaches the children's widgets after this component: set up on first use.
}

void WithDrawItem::Start() {
    bind();
}

// Start and setData both call this and either may come first; the flag keeps the click listener
// from being added twice.
void WithDrawItem::bind() {
    if (_bound) return;
    _bound = true;
    // Our own Awake leaves the base class's set-up out, so it is run here.
    UIItemBase::Awake();
    title = eng::Layouts::Bind<eng::Text>(node(), "title");
    rmbText = eng::Layouts::Bind<eng::Text>(node(), "rmbText");
    needText = eng::Layouts::Bind<eng::Text>(node(), "needText");
    prog = eng::Layouts::Bind<eng::Slider>(node(), "prog");
    btnGet = eng::Layouts::Bind<eng::Button>(node(), "btnGet");
    timeDesc = eng::Layouts::BindNode(node(), "timeDesc");
    if (btnGet) {
        _stateImage = btnGet->node()->GetComponent<eng::Image>();
        if (!_stateImage) {
            auto under = btnGet->node()->GetComponentsInChildren<eng::Image>(true);
            if (!under.empty()) _stateImage = under.front();
        }
        if (eng::Node* label = btnGet->node()->FindDeep("label")) _label = label->GetComponent<eng::Text>();
        btnGet->onClick.AddListener([this] { ClickGet(); });
    }
}

void WithDrawItem::setData(const WithDrawData& v) {
    bind();
    vo = v;
    auto found = TableManager::GetConfig<WithDrawTbl, WithDrawConfig>(vo.id);
    // A copy: the table may be replaced while the row stays on screen.
    cfg = nullptr;
    // cfg points at this row's own copy or is null. When null, the title, cash and progress keep
    // what they last showed, and ClickGet refuses the claim.
    if (found) {
        _cfg = *found;
        cfg = &_cfg;
    }
    freshTitle();
    freshMoney();
    freshProg();
    freshState();
}

void WithDrawItem::freshTitle() {
    // A tier with condStage 0 has no stage to name, so it gets the new-player text instead of the
    // formatted condition.
    if (!title || !cfg) return;
    title->SetText(cfg->condStage == 0
                       ? reward::Text("withdraw_newplayer")
                       : reward::TextFormat("withdraw_con", {eng::MakeFormatArg(cfg->condStage)}));
}

void WithDrawItem::freshMoney() {
    if (rmbText && cfg) rmbText->SetText(reward::TextFormat("withdraw_rmb", {eng::MakeFormatArg(cfg->rmb)}));
}

void WithDrawItem::freshProg() {
    DataManager* dm = data();
    if (!cfg || !dm) return;
    if (needText) needText->SetText(std::to_string(cfg->needCoin));
    if (prog) prog->SetValue(WithDrawRules::Progress(dm->PlayerData()->GameLevel, cfg->condStage));
}

// Draws one of three looks: finished, claimable now, or greyed because another tier's turn has
// come.
void WithDrawItem::freshState() {
    DataManager* dm = data();
    AtlasManager* atlas = AtlasManager::Instance();
    auto sprite = [&](const char* name) {
        if (_stateImage && atlas) _stateImage->SetSprite(atlas->GetSprite(name));
    };
    if (_label) _label->SetText(reward::Text(vo.isFinish ? "withdraw_btnDone" : "withdraw_btn"));
    if (vo.isFinish) {
        sprite("ui_btn_ylq");
        // The row may have been grey before it was claimed, so the flag is cleared along with the
        // sprite change.
        if (_stateImage) _stateImage->gray = false;
        if (timeDesc)
            timeDesc->SetActive(WithDrawRules::ShowTimeNote(vo.moneyTime.Ticks(), eng::Clock::Now().Ticks()));
        return;
    }
    if (timeDesc) timeDesc->SetActive(false);
    sprite("ui_btn_lq");
    // Tiers are claimed in turn, so one id at a time counts as current. Without a player record no
    // tier does, and the button goes grey.
    bool current = dm && vo.id == dm->withDrawId();
    if (atlas) {
        if (current)
            atlas->SetImageNormal(_stateImage);
        else
            atlas->SetImageGray(_stateImage);
    } else if (_stateImage) {
        _stateImage->gray = !current;
    }
}

// Reads coins, level and current tier afresh at the press, as they may have changed since the row
// was drawn.
void WithDrawItem::ClickGet() {
    DataManager* dm = data();
    if (!dm) return;
    PlayerData* p = dm->PlayerData();
    WithDrawRules::Claim claim;
    claim.isFinish = vo.isFinish;
    claim.id = vo.id;
    claim.currentId = dm->withDrawId();
    claim.adCoin = p->adCoin;
    claim.needCoin = cfg ? cfg->needCoin : 0;
    claim.gameLevel = p->GameLevel;
    claim.condStage = cfg ? cfg->condStage : 0;
    WithDrawRules::Refusal refusal = WithDrawRules::Check(claim);
    // Handled apart from the other refusals because its text needs the stage number.
    if (refusal == WithDrawRules::Refusal::NeedLevel) {
        reward::ShowTipByKey(WithDrawRules::TipKey(refusal), {eng::MakeFormatArg(claim.condStage)});
        return;
    }
    if (refusal != WithDrawRules::Refusal::None) {
        reward::ShowTipByKey(WithDrawRules::TipKey(refusal));
        return;
    }
    // A row whose tier left the table cannot be claimed (its cost is unknown).
    if (!cfg) return;
    // Asked last, so that binding starts only for a claim that would otherwise pass. This press
    // then ends here, and the player presses again once bound.
    if (!CheckWeChat()) return;
    dm->withDraw(vo.id, WeChatUtil::sendWithDraw);
    // vo is a copy, so the entry is read back from the record for the button to show the claim.
    if (const WithDrawData* now = p->GetWithDrawData(vo.id)) setData(*now);
    if (_view) _view->freshCoin();
}

// Does not wait for the binding to finish, so the press that starts it gets false.
bool WithDrawItem::CheckWeChat() {
    DataManager* dm = data();
    if (dm && dm->PlayerData()->BindWeChat) return true;
    WeChatUtil::BindWeChat();
    return false;
}

void WithDrawItem::DumpProps(nlohmann::json& props) const {
    props["id"] = vo.id;
    props["isFinish"] = vo.isFinish;
}
