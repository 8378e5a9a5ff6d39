#pragma once
// One photo of the album: its picture, its best time under it, and the button that plays it.
#include <functional>
#include <string>

#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Text.h"
#include "features/myphoto/MyPhotoRules.h"
#include "ui/UIItemBase.h"

class MyPhotoCell : public UIItemBase {
  public:
    eng::Image* img = nullptr;
    eng::Text* bestTime = nullptr;
    eng::Button* btnPlay = nullptr;
    // Set by the album: what btnPlay does.
    std::function<void(const std::string& id)> onPlay;

    void setData(const MyPhoto& photo, eng::TexturePtr thumbnail);
    const std::string& photoId() const { return _photo.id; }

    std::unique_ptr<eng::Component> Clone() const override { return std::make_unique<MyPhotoCell>(); }
    const char* TypeName() const override { return "MyPhotoCell"; }
    void DumpProps(nlohmann::json& props) const override;

  private:
    void bind();
    bool _bound = false;
    MyPhoto _photo;
};
