#include "engine/Engine.h"

#include "engine/App.h"
#include "engine/Display.h"
#include "engine/Input.h"

namespace eng {

void Engine::Install() {
    App& app = App::Get();
    if (app.presentationInstalled) return;
    app.presentationInstalled = true;
    Input::Reset();
    app.AddInputHook([](float) {
        if (!Display::PumpEvents()) App::Get().RequestQuit(0);
        Input::Process();
    });
    app.AddDrawHook([](float) {
        if (Display::IsOpen()) Display::Render();
    });
}

}  // namespace eng
