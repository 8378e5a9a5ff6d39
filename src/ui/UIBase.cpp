/*
 * Slides a view's panel up with a tween on each opening, and ties its buttons to click reporting
 * and the atlas's locked look.
 */
#include "ui/UIBase.h"

#include "engine/App.h"
#include "engine/Tween.h"
#include "ui/AtlasManager.h"
#include "ui/UIManager.h"

void UIBase::Init() {
    UIManager::AddEventButton(node(), node()->name);
}

void UIBase::OnEnter(const UIParams&) {
    if (!Pop) return;
    // The rest place is read once only: a reopening in mid-tween would otherwise take a displaced
    // position for it.
    if (!_popRestKnown) {
        _popRest = Pop->localPosition;
        _popRestKnown = true;
    }
    Pop->localPosition = _popRest - eng::Vec2{0, kPopDistance};
    eng::App::Get().tweens().MoveLocal(Pop, _popRest, kPopSeconds, eng::Ease::OutBack);
}

const std::string& UIBase::uiName() const {
    return node()->name;
}

void UIBase::DumpProps(nlohmann::json& props) const {
    props["view"] = node()->name;
}

void UIBase::SetButtonEnable(eng::Button* button, bool enable) {
    if (AtlasManager* atlas = AtlasManager::Instance())
        atlas->SetButtonEnable(button, enable);
    else if (button)
        button->interactable = enable;
}
