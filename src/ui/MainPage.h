#pragma once
// The home page between stages: the next stage with a preview carousel of the five after it,
// energy and the time to the next point, the withdrawal progress, the feature buttons, and the
// play button that hands over to the board.
#include <string>
#include <vector>

#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Signal.h"
#include "engine/Singleton.h"
#include "engine/Slider.h"
#include "engine/Text.h"
#include "ui/MainPageRules.h"

class MainPage : public eng::SingletonBehaviour<MainPage> {
  public:
    eng::Button* btnBox = nullptr;
    eng::Button* btnDraw1 = nullptr;
    eng::Button* btnDraw2 = nullptr;
    eng::Button* btnSetting = nullptr;
    eng::Slider* progDraw = nullptr;
    eng::Text* progText = nullptr;
    eng::Behaviour* drawAni = nullptr;
    eng::Text* energyText = nullptr;
    eng::Text* energyTimeText = nullptr;
    eng::Button* btnDaily = nullptr;
    eng::Button* btnSign = nullptr;
    eng::Button* btnBook = nullptr;
    eng::Button* btnAduitBook = nullptr;
    eng::Button* btnWinPhone = nullptr;
    eng::Button* btnMyPhoto = nullptr;  // the album of the player's own pictures
    eng::Button* btnEnterGame = nullptr;
    eng::Text* stageText = nullptr;
    eng::Image* stageImg = nullptr;
    eng::Button* btnNext = nullptr;
    eng::Button* btnPre = nullptr;
    std::vector<eng::Image*> icons;  // carousel dots "icon0" … "icon5"
    float energyTime = 0;
    MainPageRules::Carousel carousel;  // curStage

    void Awake() override;
    void Update(float dt) override;
    void OnDestroy() override;

    // Once, when the main scene starts (after the view manager is set up).
    void initScene();
    // Also whenever the record's withdrawal progress changes (connected in Awake).
    void freshWithDraw();
    // When the board's stage is left (connected in initScene).
    void quitGame();
    int GetStageID(int stage) const;
    void freshStagePanel();
    void freshEnergy();

    int curStage() const { return carousel.curStage; }
    const char* TypeName() const override { return "MainPage"; }
    void DumpProps(nlohmann::json& props) const override;

    // The play button, and the carousel's.
    void ClickGame();
    void ClickNext();
    void ClickPre();

  private:
    void bind();
    void registerEvent();
    void freshIcon();
    void freshAduit();
    void UpdateEnergy(float dt);
    void UpdateSign();
    void ClickBox();
    void ClickDraw();
    void ClickSetting();
    void ClickBook();
    void ClickDaily();
    void ClickSign();
    void ClickPhone();
    void ClickMyPhoto();
    void open(const char* viewName);
    bool _bound = false;
    bool _eventsBound = false;
    eng::Connection _withdrawalChanged;
    eng::Connection _stageLeft;
    eng::Connection _stageResumed;
    std::string _unreadableSignStart = "\x01";  // never a stored date
};
