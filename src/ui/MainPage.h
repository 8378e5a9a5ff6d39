#pragma once
// The home page between stages: the next stage to play, energy, the feature buttons, and the play
// button that hands over to the board.
#include "engine/Singleton.h"
#include "engine/Text.h"

class MainPage : public eng::SingletonBehaviour<MainPage> {
  public:
    eng::Text* stageText = nullptr;

    // Once, when the main scene starts (after the view manager is set up).
    void initScene();
    // Shows the page again after a stage.
    void quitGame();
    void ClickGame();

    const char* TypeName() const override { return "MainPage"; }

  private:
    void bind();
    bool _bound = false;
};
