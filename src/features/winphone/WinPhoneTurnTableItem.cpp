/*
 * Switches a wheel cell's highlight and name colour together, binding its parts first if that has
 * not happened yet.
 */
#include "features/winphone/WinPhoneTurnTableItem.h"

#include "engine/Layouts.h"

void WinPhoneTurnTableItem::bind() {
    if (_bound) return;
    _bound = true;
    Icon = eng::Layouts::Bind<eng::Image>(node(), "Icon");
    ReardName = eng::Layouts::Bind<eng::Text>(node(), "ReardName");
    Occlude = eng::Layouts::BindNode(node(), "Occlude");
}

void WinPhoneTurnTableItem::OccludeActive(bool show) {
    bind();
    if (Occlude) Occlude->SetActive(show);
    if (ReardName) ReardName->color = show ? corShow : corHide;
}
