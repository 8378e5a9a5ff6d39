/*
 * Looks each manager up again at every call and falls back where it is absent: a text becomes its
 * key, a tip goes to the log, a button's interactable flag is set directly. CloseLock needs Start
 * before Update, which then runs once a frame.
 */
#include "features/RewardViewSupport.h"

#include "engine/Log.h"
#include "puzzle/PuzzleControl.h"
#include "tables/LocalizationManager.h"
#include "ui/AtlasManager.h"
#include "ui/TipsView.h"

namespace reward {

std::string TextFormat(const std::string& key, const std::vector<eng::FormatArg>& pars) {
    if (auto* texts = LocalizationManager::Instance()) return texts->GetStringFormatArgs(key, pars);
    eng::Log::Error("no texts loaded for " + key);
    return key;
}

std::string Text(const std::string& key) {
    return TextFormat(key, {});
}

void ShowTipByKey(const std::string& key, const std::vector<eng::FormatArg>& pars) {
    if (auto* tips = TipsView::Instance())
        tips->ShowByKey(key, pars);
    else
        eng::Log::Info("no tip view on screen; not shown: " + key);
}

void SetButtonEnable(eng::Button* button, bool enable) {
    if (auto* atlas = AtlasManager::Instance()) {
        atlas->SetButtonEnable(button, enable);
    } else if (button) {
        button->interactable = enable;
    }
}

void ContinueGame() {
    if (PuzzleControl* board = PuzzleControl::Instance()) board->stage().continueGame();
}

void CloseLock::Start(eng::Button* button, float seconds) {
    // Kept without ownership, so the button must outlive the countdown. What start returns decides
    // whether the button begins enabled.
    _button = button;
    SetButtonEnable(_button, _lock.start(seconds));
}

void CloseLock::Update(float dt) {
    if (_lock.tick(dt)) SetButtonEnable(_button, true);
}

}  // namespace reward
