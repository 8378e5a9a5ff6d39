#pragma once
// Every component a layout can name, registered with the layouts in one place.
//
// How a view joins the game:
//  1. its layout is assets/layouts/<viewName>.json, the root node named after the view name and
//     carrying the view's component by type name ("components":["SignView"]);
//  2. one line below registers that component:
//       eng::Layouts::RegisterComponent("SignView", make<SignView>);
//  3. one line in assets/layouts/main.json adds the view to the main scene: {"layout":"ui_sign"}
//     in "AllUI" for a feature view (opened with UIManager::ShowUI, kept in the back history) or in
//     "TopUI" for a top dialog (UIManager::ShowTopUi, above everything, never remembered);
//  4. its type's kViewName joins the names below (views::), by which the other screens open it.
// UIManager collects the children of both containers in order, hides them and sets them up before
// the home page starts; a view is then opened by its name below and never included by another
// view.

// Registers every layout component of the game (calling it again replaces the same factories).
void RegisterViewComponents();

// The name of every view of the main scene, each its view type's kViewName (set in
// ViewCatalog.cpp): screens open one another by these.
namespace views {
extern const char* const kBook;         // BookView, a feature view
extern const char* const kDailyVideo;   // DailyVideoView
extern const char* const kExitGame;     // ExitGameView, a top dialog
extern const char* const kGameFail;     // GameFailView, a top dialog
extern const char* const kGameQuit;     // GameQuitView
extern const char* const kGameSuccess;  // GameSuccessView, a top dialog
extern const char* const kGetEnergy;    // GetEnergyView, a top dialog
extern const char* const kMyPhoto;      // MyPhotoView
extern const char* const kNotice;       // NoticeView
extern const char* const kReward;       // RewardView, a top dialog
extern const char* const kSaveBook;     // SaveBookView, a top dialog
extern const char* const kSetting;      // SettingView
extern const char* const kSign;         // SignView
extern const char* const kWinPhone;     // WinPhoneView
extern const char* const kWithDraw;     // WithDrawView
}  // namespace views
