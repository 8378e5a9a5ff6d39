#pragma once
// The album of the player's own pictures: each photo with its best time and a play button, a
// button that asks the phone for a new one, and the grid (3 x 3 to 6 x 6) they are cut into. A
// photo plays as a stage on the board, for one energy point, without level, book or coin.
#include <string>
#include <vector>

#include "engine/Button.h"
#include "engine/Text.h"
#include "engine/Texture.h"
#include "ui/UIBase.h"

class MyPhotoCell;

class MyPhotoView : public UIBase {
  public:
    static constexpr const char* kViewName = "ui_myPhoto";

    eng::Button* btnClose = nullptr;
    eng::Button* btnPick = nullptr;
    // btnGrid k cuts into (kMinGrid + k) x (kMinGrid + k).
    std::vector<eng::Button*> btnGrid;
    eng::Node* content = nullptr;
    eng::Node* cellPre = nullptr;  // the cell template "MyPhotoCell"
    eng::Node* emptyText = nullptr;
    // Asked before a new photo makes the oldest go.
    eng::Node* confirmFull = nullptr;
    eng::Button* btnConfirmSure = nullptr;
    eng::Button* btnConfirmCancel = nullptr;
    std::vector<MyPhotoCell*> cells;

    void Init() override;
    void OnEnter(const UIParams& obj) override;
    void freshPanel();
    void clickPick();
    // The host's answer: a file path, or empty.
    void onPicked(const std::string& path);
    void clickGrid(int grid);
    void play(const std::string& id);
    void hideMe();

    // Installs what the board asks of own photos (the picture of a kept stage, a win).
    static void RegisterStageHooks();

    const char* TypeName() const override { return "MyPhotoView"; }
    void DumpProps(nlohmann::json& props) const override;

  private:
    void bind();
    void freshGrid();
    void keep(const eng::TexturePtr& picture);
    void showConfirm(bool on);
    // Thumbnails are held only while the album is open.
    void releasePictures();
    bool _bound = false;
    eng::TexturePtr _pending;  // a picked photo waiting for the player's yes
};
