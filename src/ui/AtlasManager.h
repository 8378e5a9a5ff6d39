#pragma once
// Sprites of the shared UI atlas by name, and the grey look of disabled buttons and images.
#include <string>

#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Singleton.h"

class AtlasManager : public eng::SingletonBehaviour<AtlasManager> {
  public:
    // None for an empty name; the atlas's placeholder (logged) for a name it does not hold.
    eng::SpritePtr GetSprite(const std::string& spriteName) const;
    void SetImageGray(eng::Image* image) const;
    void SetImageNormal(eng::Image* image) const;
    // Clickability, and the grey look of every shown graphic under the button.
    void SetButtonEnable(eng::Button* button, bool enable) const;
    // The grey look of every shown graphic under obj, leaving clickability alone.
    void SetGray(eng::Node* obj, bool isGray) const;

    const char* TypeName() const override { return "AtlasManager"; }
};
