#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace reports {

// The server itself ends a statement that runs past the session's statement bound;
// a server that does not even do that (its process stopped, a machine that hangs
// without closing the connection) would keep a command without a window waiting for
// as long as it stays so. While a watchdog lives, it waits `bound`; when that passes,
// it writes `message` to standard error and ends the process with `exitStatus`.
class ServerWatchdog {
public:
    ServerWatchdog(std::chrono::milliseconds bound, std::string message, int exitStatus = 1);
    ~ServerWatchdog();
    ServerWatchdog(const ServerWatchdog&) = delete;
    ServerWatchdog& operator=(const ServerWatchdog&) = delete;

private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    std::thread thread_;
};

}  // namespace reports
