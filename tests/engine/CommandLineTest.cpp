#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/App.h"

namespace {

std::optional<eng::AppOptions> Parse(std::vector<std::string> args, std::string* error) {
    args.insert(args.begin(), "pintu");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    return eng::ParseCommandLine(static_cast<int>(argv.size()), argv.data(), error);
}

}  // namespace

// A time step that is not a usable frame is refused with a message, not run: a denormal one made
// the headless frame count infinite before it was cast to an int.
TEST(CommandLine, FixedTimeStepMustBeAUsableFrame) {
    struct Case {
        const char* value;
        bool accepted;
    } cases[] = {{"0.016", true}, {"1", true},      {"0.0001", true}, {"0", false},   {"-0.1", false},
                 {"1.5", false},  {"1e-40", false}, {"nan", false},   {"abc", false}, {"0.01x", false}};
    for (const auto& c : cases) {
        std::string error;
        auto o = Parse({"--headless", "--fixed-dt", c.value}, &error);
        EXPECT_EQ(o.has_value(), c.accepted) << c.value << ": " << error;
        if (!c.accepted) {
            EXPECT_NE(error.find("--fixed-dt"), std::string::npos) << c.value;
        }
    }
}
