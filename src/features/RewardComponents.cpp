/*
 * Ties component names used in layouts to factories that add the matching C++ component to a node.
 * RegisterRewardComponents must run before a layout using these names is built.
 */
#include "features/RewardComponents.h"

#include "engine/Layouts.h"
#include "features/dailyvideo/DailyVideoCell.h"
#include "features/dailyvideo/DailyVideoView.h"
#include "features/energy/GetEnergyView.h"
#include "features/sign/SignItem.h"
#include "features/sign/SignView.h"
#include "features/withdraw/WithDrawItem.h"
#include "features/withdraw/WithDrawView.h"

namespace {
// One factory per component type. T cannot be deduced from the arguments, so it is named at
// registration, and the JSON passed in is ignored.
template <class T>
void make(eng::Node* n, const nlohmann::json&) {
    n->AddComponent<T>();
}
}  // namespace

void RegisterRewardComponents() {
    eng::Layouts::RegisterComponent("GetEnergyView", make<GetEnergyView>);
    eng::Layouts::RegisterComponent("DailyVideoView", make<DailyVideoView>);
    eng::Layouts::RegisterComponent("DailyVideoCell", make<DailyVideoCell>);
    eng::Layouts::RegisterComponent("SignView", make<SignView>);
    eng::Layouts::RegisterComponent("SignItem", make<SignItem>);
    eng::Layouts::RegisterComponent("WithDrawView", make<WithDrawView>);
    eng::Layouts::RegisterComponent("WithDrawItem", make<WithDrawItem>);
}
