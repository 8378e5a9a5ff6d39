// The energy clock with the interval a downloaded settings table gives it: a usable interval earns
// a point each time it runs out; none at all (0 or less) earns nothing by time, and says so once.
#include <fstream>
#include <sstream>

#include "boot/StartFixture.h"

namespace boottest {
namespace {

struct Interval {
    const char* value;
    int gained;  // over ten seconds, from five below the cap
    int errors;
};

class EnergyInterval : public StartFixture, public ::testing::WithParamInterface<Interval> {};

TEST_P(EnergyInterval, EarnsByTheIntervalOrNotAtAll) {
    std::ifstream in(std::string(PINTU_ASSETS) + "/Config/Config.json");
    std::stringstream text;
    text << in.rdbuf();
    std::string config = text.str();
    std::string from = R"("key": "CreateEnergyTime", "value": "180")";
    ASSERT_NE(config.find(from), std::string::npos);
    config.replace(config.find(from), from.size(),
                   std::string(R"("key": "CreateEnergyTime", "value": ")") + GetParam().value + "\"");
    eng::Prefs::SetString("Config", config);
    TableManager::Init();

    auto* manager = eng::App::Get().Root()->CreateChild("DataManager")->AddComponent<DataManager>();
    manager->Init();
    manager->UseEnergy(5);
    int before = manager->PlayerData()->Energy;
    for (int i = 0; i < 100; ++i) eng::App::Get().Step(0.1f);
    EXPECT_EQ(manager->PlayerData()->Energy - before, GetParam().gained);
    size_t said = 0;
    for (const auto& line : log->errors()) said += line.find("CreateEnergyTime") != std::string::npos;
    EXPECT_EQ(said, static_cast<size_t>(GetParam().errors));
}

INSTANTIATE_TEST_SUITE_P(Settings, EnergyInterval,
                         ::testing::Values(Interval{"2", 5, 0}, Interval{"0", 0, 1}, Interval{"-5", 0, 1}));

}  // namespace
}  // namespace boottest
