#pragma once
// Small helpers the reward screens share: tips by key, texts, the closing-button lock and the
// managers reached through their singletons (each may be missing in a partial scene: logged).
#include <string>
#include <vector>

#include "engine/Button.h"
#include "engine/Format.h"
#include "ui/DialogLock.h"

namespace reward {

void ShowTipByKey(const std::string& key, const std::vector<eng::FormatArg>& pars = {});
std::string Text(const std::string& key);
std::string TextFormat(const std::string& key, const std::vector<eng::FormatArg>& pars);
// Greys and locks (or restores) a button through the atlas helper.
void SetButtonEnable(eng::Button* button, bool enable);
// Lets the board's countdown go on after a view opened from the board closes.
void ContinueGame();

// The closing button's lock of a dialog: "delayTime" seconds from opening.
class CloseLock {
  public:
    // A delay of 0 or less leaves the button unlocked.
    void Start(eng::Button* button, float seconds);
    // Counts the frame down; unlocks the button when the time is up.
    void Update(float dt);
    float delayTime() const { return _lock.delayTime; }

  private:
    eng::Button* _button = nullptr;
    DialogLock _lock;
};

}  // namespace reward
