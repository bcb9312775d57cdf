#pragma once

// A small relay between the program and the test server, which the test can tell to
// lose a reply (the server has done the work, its answer never arrives and the
// connection breaks, as on a dropped network) or to hold every reply back (a server
// that stops answering). It listens where a server's socket would be
// (FOLDER/.s.PGSQL.5432), so the program reaches it through its own connection
// string with FOLDER as the server, and forwards to the test server's socket.
#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace reliability {

class CuttingProxy {
public:
    explicit CuttingProxy(const QString& upstreamFolder)
        : upstream_(QDir(upstreamFolder).filePath(QStringLiteral(".s.PGSQL.5432")).toUtf8()) {
        if (!dir_.isValid())
            qFatal("no folder for the proxy's socket");
        listener_ = listenAt(socketPath());
        if (pipe(wake_) != 0)
            qFatal("no pipe for the proxy");
        thread_ = std::thread([this] { run(); });
    }
    ~CuttingProxy() {
        stop_ = true;
        const char byte = 0;
        (void)!write(wake_[1], &byte, 1);
        thread_.join();
        for (const Pair& pair : pairs_) {
            ::close(pair.client);
            ::close(pair.server);
        }
        ::close(listener_);
        ::close(wake_[0]);
        ::close(wake_[1]);
    }
    CuttingProxy(const CuttingProxy&) = delete;
    CuttingProxy& operator=(const CuttingProxy&) = delete;

    // The folder to give the program as its server.
    QString folder() const { return dir_.path(); }

    // The next reply of the server that holds `tag` (a command's completion tag such as
    // "INSERT 0 1") is dropped whole, up to the server's "ready" after it, and that
    // connection is closed on both sides. Later connections are relayed as usual.
    void cutAfterReply(const QByteArray& tag) {
        std::lock_guard lock(mutex_);
        cutTag_ = tag;
    }
    // How many connections were cut so far.
    int cuts() const { return cuts_; }
    // From now on, nothing the server sends reaches the program (until released).
    void holdReplies(bool hold) { hold_ = hold; }
    // From now on, new connections are closed at once, as by a server out of reach;
    // the ones relayed already go on.
    void refuseConnections(bool refuse) { refuse_ = refuse; }
    // How many connections the proxy has relayed so far.
    int connections() const { return connections_; }

private:
    struct Pair {
        int client;
        int server;
        QByteArray fromServer;   // held back while a cut waits for the end of its reply
    };

    QByteArray socketPath() const { return QDir(dir_.path()).filePath(QStringLiteral(".s.PGSQL.5432")).toUtf8(); }

    static sockaddr_un addressOf(const QByteArray& path) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (path.size() >= static_cast<int>(sizeof(address.sun_path)))
            qFatal("socket path too long: %s", path.constData());
        memcpy(address.sun_path, path.constData(), path.size());
        return address;
    }

    static int listenAt(const QByteArray& path) {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        const sockaddr_un address = addressOf(path);
        if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || listen(fd, 16) != 0)
            qFatal("the proxy cannot listen at %s", path.constData());
        return fd;
    }

    int connectUpstream() const {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        const sockaddr_un address = addressOf(upstream_);
        if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            return fd;
        if (fd >= 0)
            ::close(fd);
        return -1;
    }

    static bool sendAll(int fd, const char* data, qsizetype size) {
        while (size > 0) {
            const ssize_t sent = ::send(fd, data, static_cast<size_t>(size), MSG_NOSIGNAL);
            if (sent <= 0)
                return false;
            data += sent;
            size -= sent;
        }
        return true;
    }

    // What to do with bytes from the server: forward them, or (a cut armed and its tag
    // seen) keep them until the server's "ready for query" after the tag, then cut.
    enum class Verdict { Forward, Keep, Cut };
    Verdict judge(Pair& pair) {
        std::lock_guard lock(mutex_);
        if (cutTag_.isEmpty())
            return Verdict::Forward;
        const qsizetype tag = pair.fromServer.indexOf(cutTag_);
        if (tag < 0)
            return Verdict::Forward;
        static const QByteArray ready("Z\0\0\0\x05", 5);
        if (pair.fromServer.indexOf(ready, tag) < 0)
            return Verdict::Keep;
        cutTag_.clear();
        return Verdict::Cut;
    }

    void run() {
        char buffer[65536];
        while (!stop_) {
            std::vector<pollfd> fds{{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
            for (const Pair& pair : pairs_) {
                fds.push_back({pair.client, POLLIN, 0});
                fds.push_back({pair.server, static_cast<short>(hold_ ? 0 : POLLIN), 0});
            }
            if (poll(fds.data(), fds.size(), 100) < 0)
                continue;
            if (fds[1].revents & POLLIN) {
                const int client = accept(listener_, nullptr, nullptr);
                const int server = client >= 0 && !refuse_ ? connectUpstream() : -1;
                if (server >= 0) {
                    pairs_.push_back({client, server, {}});
                    ++connections_;
                } else if (client >= 0) {
                    ::close(client);
                }
                continue;   // the pairs changed: poll again
            }
            std::vector<size_t> closed;
            for (size_t i = 0; i < pairs_.size(); ++i) {
                Pair& pair = pairs_[i];
                const pollfd& client = fds[2 + 2 * i];
                const pollfd& server = fds[3 + 2 * i];
                bool open = true;
                if (client.revents & (POLLIN | POLLHUP | POLLERR)) {
                    const ssize_t got = recv(pair.client, buffer, sizeof buffer, 0);
                    open = got > 0 && sendAll(pair.server, buffer, got);
                }
                if (open && (server.revents & (POLLIN | POLLHUP | POLLERR))) {
                    const ssize_t got = recv(pair.server, buffer, sizeof buffer, 0);
                    if (got <= 0) {
                        open = false;
                    } else {
                        pair.fromServer.append(buffer, got);
                        switch (judge(pair)) {
                        case Verdict::Forward:
                            open = sendAll(pair.client, pair.fromServer.constData(), pair.fromServer.size());
                            pair.fromServer.clear();
                            break;
                        case Verdict::Keep:
                            break;
                        case Verdict::Cut:
                            ++cuts_;
                            open = false;
                            break;
                        }
                    }
                }
                if (!open)
                    closed.push_back(i);
            }
            for (auto it = closed.rbegin(); it != closed.rend(); ++it) {
                ::close(pairs_[*it].client);
                ::close(pairs_[*it].server);
                pairs_.erase(pairs_.begin() + static_cast<std::ptrdiff_t>(*it));
            }
        }
    }

    QTemporaryDir dir_{QDir::tempPath() + QStringLiteral("/pwproxy.XXXXXX")};
    QByteArray upstream_;
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> hold_{false};
    std::atomic<bool> refuse_{false};
    std::atomic<int> cuts_{0};
    std::atomic<int> connections_{0};
    std::mutex mutex_;
    QByteArray cutTag_;
    std::vector<Pair> pairs_;   // only the proxy's thread touches these
};

}  // namespace reliability
