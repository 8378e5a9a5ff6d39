#pragma once
// A clean frame loop with one NetWork on it, and frame pumping that lets loopback transfers finish
// without moving game time.
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "engine/App.h"
#include "engine/Http.h"
#include "engine/Settings.h"
#include "net/NetWork.h"
#include "net/SDKManager.h"

namespace nettest {

class NetFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::App::Reset();
        eng::Settings::Clear();
        SDKManager::SetInAuditFlag(false);
    }
    void TearDown() override {
        eng::App::Reset();
        eng::Http::Shutdown();
        eng::Settings::Clear();
        SDKManager::SetInAuditFlag(false);
    }
    NetWork* MakeNet(const std::string& url, int timeout = 10) {
        eng::Settings::Set("Url", url);
        eng::Settings::Set("Timeout", std::to_string(timeout));
        return eng::App::Get().Root()->CreateChild("NetWork")->AddComponent<NetWork>();
    }
    // Runs zero-length frames until pred holds; false if it never did.
    bool Pump(const std::function<bool()>& pred, int maxFrames = 400000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (pred()) return true;
            eng::App::Get().Step(0);
            std::this_thread::yield();
        }
        return pred();
    }
};

}  // namespace nettest
