#pragma once
// Wakes the callers of a finished batch on a thread of its own. Waking a few dozen sleeping
// threads costs the waker a system call's worth of work for each of them; done by a store's
// writer, that time would come off the next batch. The writer hands the batch over and goes on.
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace srv {

class Waker {
  public:
    Waker();
    // Wakes whatever was handed over, then stops.
    ~Waker();
    Waker(const Waker&) = delete;
    Waker& operator=(const Waker&) = delete;

    // Soon sets *flag to 1 and wakes every thread waiting on it (std::atomic<int>::wait(0));
    // keep holds what flag lives in until then.
    void Wake(std::shared_ptr<void> keep, std::atomic<int>* flag);

  private:
    void Loop();

    std::mutex _mutex;
    std::condition_variable _work;
    std::vector<std::pair<std::shared_ptr<void>, std::atomic<int>*>> _pending;
    bool _stop = false;
    std::thread _thread;
};

}  // namespace srv
