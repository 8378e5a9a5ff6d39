/*
 * Puts frame rate and single-pointer input on the shared App, and hands scene changes to Scenes.
 */
#include "boot/SceneLoader.h"

#include "engine/App.h"
#include "engine/Scenes.h"

void SceneLoader::Awake() {
    node()->keepOnLoad = true;
    eng::App& app = eng::App::Get();
    app.targetFrameRate = kTargetFrameRate;
    app.multiTouch = false;
}

void SceneLoader::Load() {
    eng::Scenes::Load(MAIN);
}
