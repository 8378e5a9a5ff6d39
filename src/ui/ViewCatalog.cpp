/*
 * Ties the names used in layout files to the C++ components they stand for. RegisterViewComponents
 * hands the layouts a table of type name to factory, and a factory attaches its component to the
 * node it is given. It has to run before a layout naming one of these components is instantiated.
 * The views:: constants are separate from that table: they carry the names by which screens open
 * one another through UIManager. Gathering the includes here lets a screen open another without
 * including its header.
 */
#include "ui/ViewCatalog.h"

#include "engine/Layouts.h"
#include "features/book/BookCell.h"
#include "features/book/BookView.h"
#include "features/book/SaveBookView.h"
#include "features/dailyvideo/DailyVideoCell.h"
#include "features/dailyvideo/DailyVideoView.h"
#include "features/energy/GetEnergyView.h"
#include "features/myphoto/MyPhotoCell.h"
#include "features/myphoto/MyPhotoView.h"
#include "features/settings/NoticeView.h"
#include "features/settings/SettingView.h"
#include "features/sign/SignItem.h"
#include "features/sign/SignView.h"
#include "features/winphone/RewardView.h"
#include "features/winphone/WinPhoneDayItem.h"
#include "features/winphone/WinPhoneTurnTableItem.h"
#include "features/winphone/WinPhoneView.h"
#include "features/withdraw/WithDrawItem.h"
#include "features/withdraw/WithDrawView.h"
#include "puzzle/ExitGameView.h"
#include "puzzle/GameFailView.h"
#include "puzzle/GameSuccessView.h"
#include "puzzle/PuzzleCell.h"
#include "puzzle/PuzzleControl.h"
#include "tables/UILocalize.h"
#include "ui/AttentionPulse.h"
#include "ui/GameQuitView.h"
#include "ui/MainPage.h"
#include "ui/TipsView.h"
#include "ui/UIManager.h"

namespace {
// One factory per component type, all with the same signature, so each can be registered as a
// plain function. The descriptor parameter is unnamed because these components take nothing from
// it; one that needs a value from its layout entry needs its own lambda, as UILocalize has.
template <class T>
void make(eng::Node* n, const nlohmann::json&) {
    n->AddComponent<T>();
}
}  // namespace

namespace views {
// These have external linkage only because the header declares them extern; a namespace-scope
// const is otherwise private to its file. Each copies a pointer, not the text, so compare names as
// strings rather than with ==. UIManager::ShowUI and ShowTopUi take a std::string, built from the
// pointer at the call.
const char* const kBook = BookView::kViewName;
const char* const kDailyVideo = DailyVideoView::kViewName;
const char* const kExitGame = ExitGameView::kViewName;
const char* const kGameFail = GameFailView::kViewName;
const char* const kGameQuit = GameQuitView::kViewName;
const char* const kGameSuccess = GameSuccessView::kViewName;
const char* const kGetEnergy = GetEnergyView::kViewName;
const char* const kMyPhoto = MyPhotoView::kViewName;
const char* const kNotice = NoticeView::kViewName;
const char* const kReward = RewardView::kViewName;
const char* const kSaveBook = SaveBookView::kViewName;
const char* const kSetting = SettingView::kViewName;
const char* const kSign = SignView::kViewName;
const char* const kWinPhone = WinPhoneView::kViewName;
const char* const kWithDraw = WithDrawView::kViewName;
}  // namespace views

// The quoted names are what layouts match on, and the compiler does not check them against the
// types: after renaming a class, its string here and the layouts must still agree. For example,
// "SignView" in a layout leads to make<SignView>, which calls AddComponent<SignView>() on that
// node.
void RegisterViewComponents() {
    // The main scene's own parts.
    eng::Layouts::RegisterComponent("UIManager", make<UIManager>);
    eng::Layouts::RegisterComponent("MainPage", make<MainPage>);
    eng::Layouts::RegisterComponent("TipsView", make<TipsView>);
    eng::Layouts::RegisterComponent("AttentionPulse", make<AttentionPulse>);
    // {"type":"UILocalize","key":"common_sure"}: the node's text from the string table.
    eng::Layouts::RegisterComponent("UILocalize", [](eng::Node* n, const nlohmann::json& desc) {
        // The key goes to the constructor, so the component has it from the start: the entry above
        // passes "common_sure". An entry without "key" passes an empty string, while a key that is
        // not a JSON string makes value() throw.
        n->AddComponent<UILocalize>(desc.value("key", std::string()));
    });
    eng::Layouts::RegisterComponent("GameQuitView", make<GameQuitView>);
    // The board and its stage dialogs.
    eng::Layouts::RegisterComponent("PuzzleControl", make<PuzzleControl>);
    eng::Layouts::RegisterComponent("PuzzleCell", make<PuzzleCell>);
    eng::Layouts::RegisterComponent("GameSuccessView", make<GameSuccessView>);
    eng::Layouts::RegisterComponent("GameFailView", make<GameFailView>);
    eng::Layouts::RegisterComponent("ExitGameView", make<ExitGameView>);
    // Feature views and top dialogs.
    eng::Layouts::RegisterComponent("SettingView", make<SettingView>);
    eng::Layouts::RegisterComponent("NoticeView", make<NoticeView>);
    eng::Layouts::RegisterComponent("GetEnergyView", make<GetEnergyView>);
    eng::Layouts::RegisterComponent("DailyVideoView", make<DailyVideoView>);
    // Cells and items are registered apart from their views because a layout names them on nodes
    // of their own.
    eng::Layouts::RegisterComponent("DailyVideoCell", make<DailyVideoCell>);
    eng::Layouts::RegisterComponent("SignView", make<SignView>);
    eng::Layouts::RegisterComponent("SignItem", make<SignItem>);
    eng::Layouts::RegisterComponent("WithDrawView", make<WithDrawView>);
    eng::Layouts::RegisterComponent("WithDrawItem", make<WithDrawItem>);
    eng::Layouts::RegisterComponent("WinPhoneView", make<WinPhoneView>);
    eng::Layouts::RegisterComponent("WinPhoneDayItem", make<WinPhoneDayItem>);
    eng::Layouts::RegisterComponent("WinPhoneTurnTableItem", make<WinPhoneTurnTableItem>);
    eng::Layouts::RegisterComponent("RewardView", make<RewardView>);
    eng::Layouts::RegisterComponent("BookView", make<BookView>);
    eng::Layouts::RegisterComponent("BookCell", make<BookCell>);
    eng::Layouts::RegisterComponent("SaveBookView", make<SaveBookView>);
    eng::Layouts::RegisterComponent("MyPhotoView", make<MyPhotoView>);
    eng::Layouts::RegisterComponent("MyPhotoCell", make<MyPhotoCell>);
    // Not a component factory: a static call that needs no MyPhotoView to exist, and that runs
    // again whenever this function does.
    MyPhotoView::RegisterStageHooks();
}
