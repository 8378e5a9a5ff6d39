/*
 * Draws one day of the sign-in list. setData binds the widgets on first use, writes the day
 * number, and takes the signed state from the player record to set both the mark and the grey
 * background.
 */
#include "features/sign/SignItem.h"

#include "data/DataManager.h"
#include "engine/Layouts.h"
#include "features/RewardViewSupport.h"
#include "ui/AtlasManager.h"

void SignItem::Awake() {
    // A layout attaches the children's widgets after this component: set up on first use.
}

void SignItem::Start() {
    bind();
}

void SignItem::bind() {
    if (_bound) return;
    _bound = true;
    UIItemBase::Awake();
    BG = eng::Layouts::Bind<eng::Image>(node(), "BG");
    DayNum = eng::Layouts::Bind<eng::Text>(node(), "DayNum");
    Gou = eng::Layouts::BindNode(node(), "Gou");
}

void SignItem::setData(const SignConfig*, int day) {
    bind();
    if (DayNum) DayNum->SetText(reward::TextFormat("sign_day", {eng::MakeFormatArg(day)}));
    auto* dm = DataManager::Instance();
    const SignData* sign = dm && dm->PlayerData() ? &dm->PlayerData()->signData : nullptr;
    // The day number is turned into a date before the lookup. Without a player record the day
    // counts as unsigned.
    bool signedDay = sign && sign->HasSigned(sign->DateOfDay(day));
    if (Gou) Gou->SetActive(signedDay);
    if (auto* atlas = AtlasManager::Instance()) {
        if (signedDay)
            atlas->SetImageGray(BG);
        else
            atlas->SetImageNormal(BG);
    } else if (BG) {
        // Without the atlas manager the grey flag is set directly, in both directions, so a reused
        // item loses its old grey.
        BG->gray = signedDay;
    }
}
