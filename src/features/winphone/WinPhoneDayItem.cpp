/*
 * Fills one calendar cell from plain numbers, binding its parts on the first setData call so that
 * callers need no separate setup.
 */
#include "features/winphone/WinPhoneDayItem.h"

#include "engine/Layouts.h"
#include "tables/LocalizationManager.h"

void WinPhoneDayItem::bind() {
    if (_bound) return;
    _bound = true;
    Day1 = eng::Layouts::Bind<eng::Text>(node(), "Day1");
    Day2 = eng::Layouts::Bind<eng::Text>(node(), "Day2");
    RewardName1 = eng::Layouts::Bind<eng::Text>(node(), "RewardName1");
    RewardName2 = eng::Layouts::Bind<eng::Text>(node(), "RewardName2");
    Signed = eng::Layouts::BindNode(node(), "Signed");
}

void WinPhoneDayItem::setData(int hasSign, int index, int num) {
    bind();
    // With hasSign 3, days 1 to 3 carry the mark and day 4 does not.
    if (Signed) Signed->SetActive(index <= hasSign);
    LocalizationManager* lang = LocalizationManager::Instance();
    // Without a localization manager the raw keys serve as captions.
    std::string day = lang ? lang->GetStringFormat("winphone_day", index) : "winphone_day";
    std::string chips = lang ? lang->GetStringFormat("chip_count", num) : "chip_count";
    for (eng::Text* t : {Day1, Day2})
        if (t) t->SetText(day);
    for (eng::Text* t : {RewardName1, RewardName2})
        if (t) t->SetText(chips);
}
