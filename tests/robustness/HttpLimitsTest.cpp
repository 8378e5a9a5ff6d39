// A server answer past the transfer's size limit ends as a network error, not as all of memory.
#include <gtest/gtest.h>
#include <httplib.h>

#include <thread>

#include "engine/Http.h"

namespace {

// One loopback server answers the same 3 MiB body to two transfers that differ only in their
// limit: 3 << 20 is 3145728 bytes, above the first limit of 1048576 and below the second of
// 4194304.
TEST(HttpLimits, AnAnswerPastTheLimitIsANetworkError) {
    httplib::Server server;
    server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(3 << 20, 'a'), "text/plain");
    });
    int port = server.bind_to_any_port("127.0.0.1");
    // The thread uses server by reference, so it must be joined before server goes out of scope.
    std::thread serving([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::yield();

    // Drives one transfer to its end on the calling thread by repeating Wait and Poll until it is
    // done.
    auto fetch = [&](size_t limit) {
        eng::HttpRequest r;
        r.url = "http://127.0.0.1:" + std::to_string(port) + "/big";
        r.timeoutSeconds = 30;
        r.maxBodyBytes = limit;
        auto t = eng::Http::Send(r);
        while (!t->done()) {
            eng::Http::Wait(50);
            eng::Http::Poll();
        }
        return t;
    };
    auto refused = fetch(1 << 20);
    EXPECT_TRUE(refused->networkError());
    EXPECT_NE(refused->errorText().find("larger than 1048576 bytes"), std::string::npos)
        << refused->errorText();
    EXPECT_LE(refused->body().size(), size_t{1} << 20);

    auto taken = fetch(4 << 20);
    EXPECT_FALSE(taken->networkError()) << taken->errorText();
    EXPECT_EQ(taken->body().size(), size_t{3} << 20);

    // stop() makes listen_after_bind return; without it the join would wait for ever.
    server.stop();
    serving.join();
    eng::Http::Shutdown();
}

}  // namespace
