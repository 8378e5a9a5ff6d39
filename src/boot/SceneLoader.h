#pragma once
// Switches between the start scene and the main scene. Its object is kept across scene loads; it
// sets the frame rate the game runs at and keeps input to one pointer.
#include "engine/Singleton.h"

class SceneLoader : public eng::SingletonBehaviour<SceneLoader> {
  public:
    static constexpr const char* MAIN = "main";
    static constexpr const char* START = "start";
    static constexpr int kTargetFrameRate = 60;

    void Awake() override;
    // Loads the main scene in place of the current one, from the next frame on.
    void Load();
    const char* TypeName() const override { return "SceneLoader"; }
};
