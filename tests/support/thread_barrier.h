#pragma once

#include <condition_variable>
#include <mutex>

namespace testing {

// Threads that meet round after round, as std::barrier does (arrive_and_wait,
// arrive_and_drop), on a mutex and a condition variable. Not std::barrier itself:
// MinGW's libstdc++ 12 waits in it without a futex, and under Wine its threads were
// seen to sleep on at a round that all of them had reached (one run in four of a race
// of eight clients hung so).
class ThreadBarrier {
public:
    explicit ThreadBarrier(int threads) : expected_(threads) {}
    ThreadBarrier(const ThreadBarrier&) = delete;
    ThreadBarrier& operator=(const ThreadBarrier&) = delete;

    void arrive_and_wait() {
        std::unique_lock lock(mutex_);
        const unsigned long long round = round_;
        ++arrived_;
        if (!completeRound())
            roundDone_.wait(lock, [&] { return round_ != round; });
    }

    // Arrives at this round and leaves the others to the remaining threads.
    void arrive_and_drop() {
        std::lock_guard lock(mutex_);
        --expected_;
        completeRound();
    }

private:
    bool completeRound() {
        if (arrived_ < expected_)
            return false;
        arrived_ = 0;
        ++round_;
        roundDone_.notify_all();
        return true;
    }

    std::mutex mutex_;
    std::condition_variable roundDone_;
    int expected_;
    int arrived_ = 0;
    unsigned long long round_ = 0;
};

}  // namespace testing
