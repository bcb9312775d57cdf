#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace report {

// Waits on `changed` until `ready` holds, looking again every few milliseconds as well
// as when woken: MinGW's condition variable has been seen to leave a waiter asleep
// under Wine (the tests' own barrier exists for that), and a thread that waits for
// another's work (a page, a compressed block) must never sleep on once it has come.
template <typename Ready>
void waitUntil(std::condition_variable& changed, std::unique_lock<std::mutex>& lock, Ready ready) {
    while (!ready())
        changed.wait_for(lock, std::chrono::milliseconds(20));
}

}  // namespace report
