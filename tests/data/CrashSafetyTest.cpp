/*
 * Forks a child that saves the record without pause, kills it with SIGKILL after a random number
 * of reports, and checks that the store still holds a readable record at least as new as the last
 * level read. The child sends each level through a pipe, which tells the parent what saves had
 * returned. The rounds share one folder, so each starts from the record the previous kill left
 * behind.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "DataFixture.h"
#include "data/DataManager.h"
#include "engine/Json.h"

namespace {

using CrashSafety = DataFixture;

// The child changes and saves the record as fast as it can and reports each level after its
// save has returned; it never ends on its own.
[[noreturn]] void runSavingChild(const std::string& dir, int reportFd) {
    try {
        eng::Prefs::Open(dir);
        eng::App::Reset();
        eng::Node* node = eng::App::Get().Root()->CreateChild("DataManager");
        DataManager* dm = node->AddComponent<DataManager>();
        dm->Init();
        for (int i = 0;; ++i) {
            dm->LevelAdd();
            dm->unLockBook(i % 500);
            dm->addEnengy(i % 3 == 0 ? 1 : 0);
            int level = dm->PlayerData()->GameLevel;
            if (write(reportFd, &level, sizeof level) != sizeof level) _exit(4);
        }
    } catch (...) {
        _exit(3);
    }
}

TEST_F(CrashSafety, RecordKilledMidSaveAlwaysLoadsAndKeepsEveryCompletedSave) {
    UseTables({{"MaxEnergy", "10"}, {"CreateEnergyTime", "300"}}, "[]", "[]");
    std::mt19937 rng(12345);
    int lastReported = 0;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        eng::Prefs::Close();  // no SQLite connection may cross the fork
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            runSavingChild(_dir, fds[1]);
        }
        // The parent must give up its write end, or a read after the child's death would block for
        // ever instead of returning 0.
        close(fds[1]);
        int wanted = std::uniform_int_distribution<int>(1, 60)(rng);
        int level = 0;
        for (int i = 0; i < wanted; ++i) {
            ASSERT_EQ(read(fds[0], &level, sizeof level), static_cast<ssize_t>(sizeof level))
                << "child died early";
        }
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
        // The child carries on from the stored record and adds a level before its first report, so
        // even a round that reads one report must end higher.
        ASSERT_GT(level, lastReported);
        lastReported = level;

        eng::Prefs::Open(_dir);
        ASSERT_FALSE(eng::Prefs::HasKey(DataManager::PlayerCorruptKey))
            << "the child always found a readable record";
        auto text = DataManager::SaveCipher(DataManager::DefaultSaveKey)
                        .Decrypt(eng::Prefs::GetString(DataManager::PlayerKey));
        ASSERT_TRUE(text);
        PlayerData stored;
        ASSERT_TRUE(eng::FromJson(*text, stored));
        // The child may finish more saves between the last read and the kill, so the stored level
        // can be ahead of the one read.
        EXPECT_GE(stored.GameLevel, level) << "a save that returned is kept";
    }
}

}  // namespace
