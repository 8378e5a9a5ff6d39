#pragma once
// A clean frame loop with one NetWork on it, and frame pumping that lets loopback transfers finish
// without moving game time.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>

#include "engine/App.h"
#include "engine/Http.h"
#include "engine/Prefs.h"
#include "engine/Settings.h"
#include "net/NetWork.h"
#include "net/SDKManager.h"

namespace nettest {

class NetFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        // Reports the server did not take are kept in the store: never the user's own.
        static std::atomic<int> n{0};
        _storeDir = std::filesystem::temp_directory_path() /
                    ("pintu-net-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
        eng::Prefs::Open(_storeDir.string());
        eng::App::Reset();
        eng::Settings::Clear();
        SDKManager::SetInAudit(false);
    }
    void TearDown() override {
        eng::App::Reset();
        eng::Http::Shutdown();
        eng::Settings::Clear();
        SDKManager::SetInAudit(false);
        eng::Prefs::Close();
        std::error_code ec;
        std::filesystem::remove_all(_storeDir, ec);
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

  private:
    std::filesystem::path _storeDir;
};

}  // namespace nettest
