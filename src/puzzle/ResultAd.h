#pragma once
// The full-screen advert that may follow a result dialog (never waited for).
class ResultAd {
  public:
    // Plays it when the player's level is above "FullAdStage" and the "FullAdProp" percent chance
    // comes up.
    static void AfterResultDialog();
};
