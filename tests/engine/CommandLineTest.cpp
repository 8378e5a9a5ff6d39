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

// A --KEY VALUE is an override only when KEY is a build setting; its value is kept as given.
TEST(CommandLine, BuildSettingOverridesAreCollectedInOrder) {
    const std::vector<std::string> settings{"Url", "photoFolder"};
    struct Case {
        std::vector<std::string> args;
        std::vector<std::pair<std::string, std::string>> extra;
    } cases[] = {
        {{"--Url", "http://a/"}, {{"Url", "http://a/"}}},
        {{"--Url=http://a/?x=1"}, {{"Url", "http://a/?x=1"}}},
        {{"--photoFolder", "", "--headless"}, {{"photoFolder", ""}}},
        {{"--photoFolder=", "--Url", "u"}, {{"photoFolder", ""}, {"Url", "u"}}},
        {{"--Url", "-1"}, {{"Url", "-1"}}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), "pintu");
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        eng::CommandLine line = eng::ReadCommandLine(static_cast<int>(argv.size()), argv.data(), settings);
        ASSERT_TRUE(line.options) << c.args[0] << ": " << line.error;
        EXPECT_EQ(line.options->extra, c.extra) << c.args[0];
    }
}
