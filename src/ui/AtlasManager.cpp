/*
 * Looks up atlas sprites by name and switches the gray flag on graphics. Changing a button's state
 * sets its clickability first and then greys or restores what lies under it.
 */
#include "ui/AtlasManager.h"

#include "engine/Graphic.h"
#include "engine/Resources.h"

eng::SpritePtr AtlasManager::GetSprite(const std::string& spriteName) const {
    if (spriteName.empty()) return nullptr;
    return eng::Resources::AtlasSprite(spriteName);
}

void AtlasManager::SetImageGray(eng::Image* image) const {
    if (image) image->gray = true;
}

void AtlasManager::SetImageNormal(eng::Image* image) const {
    if (image) image->gray = false;
}

void AtlasManager::SetGray(eng::Node* obj, bool isGray) const {
    if (!obj) return;
    for (eng::Graphic* g : obj->GetComponentsInChildren<eng::Graphic>()) g->gray = isGray;
    // Both image setters ignore null, so a node without an Image of its own needs no check here.
    eng::Image* own = obj->GetComponent<eng::Image>();
    if (isGray)
        SetImageGray(own);
    else
        SetImageNormal(own);
}

void AtlasManager::SetButtonEnable(eng::Button* button, bool enable) const {
    if (!button) return;
    button->interactable = enable;
    SetGray(button->node(), !enable);
}
