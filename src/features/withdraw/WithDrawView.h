#pragma once
// The withdrawal list: one row per cash tier, claimed one after another with advert coins, and
// the player's coins.
#include <vector>

#include "data/WithDrawData.h"
#include "engine/Button.h"
#include "engine/Text.h"
#include "features/withdraw/WithDrawItem.h"
#include "ui/UIBase.h"

class WithDrawView : public UIBase {
  public:
    static constexpr const char* kViewName = "ui_withDraw";

    eng::Button* btnClose = nullptr;
    eng::Node* content = nullptr;
    WithDrawItem* cellPre = nullptr;
    eng::Text* coinText = nullptr;
    std::vector<WithDrawItem*> cells;

    void Init() override;
    void OnEnter(const UIParams& obj) override;
    void hideMe();
    void freshCoin();
    void freshContent();
    WithDrawItem* GetCell(int index, const WithDrawData& vo);
    // How far the list is scrolled down from its top (layout units).
    float contentOffset() const;

    const char* TypeName() const override { return "WithDrawView"; }

  private:
    void bind();
    bool _bound = false;
    // The list's position with its top at the top of the viewport.
    float _contentTop = 0;
};
