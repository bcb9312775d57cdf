#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace testing {

// Threads meet here, round after round: each arrival waits until all `count` have
// arrived. std::barrier would do, but the MinGW build of libstdc++ that the Windows
// tests are built with now and then leaves a waiter asleep for good (its atomic wait
// has no futex under it): with every server session idle and committed, the test hung.
class ThreadBarrier {
public:
    explicit ThreadBarrier(std::size_t count) : count_(count) {}
    ThreadBarrier(const ThreadBarrier&) = delete;
    ThreadBarrier& operator=(const ThreadBarrier&) = delete;

    void arrive_and_wait() {
        std::unique_lock lock(mutex_);
        const std::size_t round = round_;
        if (++arrived_ == count_) {
            endRound();
            return;
        }
        allArrived_.wait(lock, [&] { return round_ != round; });
    }
    // Arrives and leaves: this round and the later ones wait for one thread fewer.
    void arrive_and_drop() {
        std::lock_guard lock(mutex_);
        --count_;
        if (arrived_ == count_)
            endRound();
    }

private:
    void endRound() {
        arrived_ = 0;
        ++round_;
        allArrived_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable allArrived_;
    std::size_t count_;
    std::size_t arrived_ = 0;
    std::size_t round_ = 0;
};

}  // namespace testing
