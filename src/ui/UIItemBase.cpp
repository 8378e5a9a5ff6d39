/*
 * Registers the buttons already below the cell; later ones stay unreported.
 */
#include "ui/UIItemBase.h"

#include "ui/UIManager.h"

void UIItemBase::Awake() {
    UIManager::AddEventButton(node(), node()->name);
}
