/*
 * Shows one reward record as texts and a bar. Setup is put off until bind, which runs from Start
 * or from the first freshData, whichever comes first, and does its work once. freshData then
 * stores the record, looks up its amount by id and writes the widgets.
 */
#include "features/dailyvideo/DailyVideoCell.h"

#include "engine/Layouts.h"
#include "engine/Log.h"
#include "features/RewardViewSupport.h"
#include "tables/TableManager.h"
#include "tables/WithDrawVideoTbl.h"

void DailyVideoCell::Awake() {
    // A layout or a copy attaches the children's widgets after this component: set up on first use.
}

void DailyVideoCell::Start() {
    bind();
}

// The flag keeps a second call from adding another click listener. The base class's Awake is run
// here rather than in this class's own Awake, so it too waits for first use.
void DailyVideoCell::bind() {
    if (_bound) return;
    _bound = true;
    UIItemBase::Awake();
    btnGet = eng::Layouts::Bind<eng::Button>(node(), "btnGet");
    priceText = eng::Layouts::Bind<eng::Text>(node(), "priceText");
    descText = eng::Layouts::Bind<eng::Text>(node(), "descText");
    progText = eng::Layouts::Bind<eng::Text>(node(), "progText");
    progBar = eng::Layouts::Bind<eng::Slider>(node(), "progBar");
    if (btnGet) btnGet->onClick.AddListener([this] { ClickHandler(); });
}

// Progress is a fraction: 0.256 becomes 25.6 and is written as 25.60. The bar takes the same
// fraction without the scaling.
std::string DailyVideoCell::ProgressText(float progress) {
    return eng::FormatValue(eng::MakeFormatArg(progress * 100.0f), "0.00");
}

void DailyVideoCell::freshData(const VideoData& data) {
    bind();
    // Stored before the lookup, so data() and DumpProps report the new record even when its id has
    // no table row.
    _data = data;
    auto cfg = TableManager::GetConfig<WithDrawVideoTbl, WithDrawVideoConfig>(data.id);
    if (!cfg) {
        // Logged by the lookup; the cell keeps what it showed.
        return;
    }
    if (priceText) priceText->SetText(reward::TextFormat("withdraw_rmb", {eng::MakeFormatArg(cfg->amount)}));
    if (descText)
        descText->SetText(reward::TextFormat("withdraw_rmbprog", {eng::MakeFormatArg(cfg->amount)}));
    if (progText) progText->SetText(reward::TextFormat("DailyVideoProg", {ProgressText(data.Progress)}));
    if (progBar) progBar->SetValue(data.Progress);
}

void DailyVideoCell::ClickHandler() {
    reward::ShowTipByKey("DailyVideo_DrawTip");
}

void DailyVideoCell::DumpProps(nlohmann::json& props) const {
    props["id"] = _data.id;
    props["Progress"] = _data.Progress;
}
