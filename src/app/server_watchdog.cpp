#include "app/server_watchdog.h"

#include <cstdio>
#include <cstdlib>

namespace reports {

ServerWatchdog::ServerWatchdog(std::chrono::milliseconds bound, std::string message, int exitStatus) {
    thread_ = std::thread([this, bound, message = std::move(message), exitStatus] {
        std::unique_lock lock(mutex_);
        if (done_.wait_for(lock, bound, [this] { return finished_; }))
            return;
        // The main thread is stuck inside the driver: nothing else can end it.
        std::fputs(message.c_str(), stderr);
        std::fputc('\n', stderr);
        std::fflush(stderr);
        std::_Exit(exitStatus);
    });
}

ServerWatchdog::~ServerWatchdog() {
    {
        std::lock_guard lock(mutex_);
        finished_ = true;
    }
    done_.notify_all();
    thread_.join();
}

}  // namespace reports
