#pragma once

// An HTTP proxy on 127.0.0.1 for tests: plain requests in absolute form and CONNECT tunnels,
// forwarded to this machine only. The names it is given stand for 127.0.0.1, so a service can be
// addressed by a name only the proxy knows; any other host is answered 502 and never looked up.

#include "loopback_listener.h"

#include <QMutex>
#include <QString>
#include <QStringList>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace test_support {

class TestProxy {
public:
    explicit TestProxy(QStringList ANames)
        : FNames(std::move(ANames))
    {
        FNames << QStringLiteral("127.0.0.1") << QStringLiteral("localhost");
        if (!FListener.Listening())
            qFatal("the test proxy cannot listen");
        FAccepting = std::thread([this] { Accept(); });
    }
    ~TestProxy()
    {
        FStopping = true;
        ::shutdown(FListener.Fd(), SHUT_RDWR);
        FAccepting.join();
        {
            QMutexLocker lock(&FMutex);
            for (int fd : FOpen)
                ::shutdown(fd, SHUT_RDWR);
        }
        for (std::thread& t : FConnections)
            t.join();
    }
    TestProxy(const TestProxy&) = delete;
    TestProxy& operator=(const TestProxy&) = delete;

    QString Url() const { return QStringLiteral("http://127.0.0.1:%1").arg(FListener.Port()); }
    // The request lines received, such as "POST http://parvilon.test:4242/arquivo/upload" or
    // "CONNECT localhost:4243".
    QStringList Requests() const
    {
        QMutexLocker lock(&FMutex);
        return FRequests;
    }

private:
    static sockaddr_in Loopback(quint16 APort)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(APort);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return address;
    }

    void Accept()
    {
        for (;;) {
            const int client = ::accept(FListener.Fd(), nullptr, nullptr);
            if (client < 0 || FStopping) {
                if (client >= 0)
                    ::close(client);
                return;
            }
            QMutexLocker lock(&FMutex);
            FOpen.insert(client);
            FConnections.emplace_back([this, client] { Serve(client); });
        }
    }

    static bool SendAll(int AFd, const std::string& AData)
    {
        for (size_t sent = 0; sent < AData.size();) {
            const ssize_t n = ::send(AFd, AData.data() + sent, AData.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += size_t(n);
        }
        return true;
    }

    void Serve(int AClient)
    {
        std::string request;
        char block[16384];
        size_t headerEnd;
        while ((headerEnd = request.find("\r\n\r\n")) == std::string::npos && request.size() < 65536) {
            const ssize_t n = ::recv(AClient, block, sizeof block, 0);
            if (n <= 0)
                return Close(AClient, -1);
            request.append(block, size_t(n));
        }
        if (headerEnd == std::string::npos)
            return Close(AClient, -1);
        const std::string line = request.substr(0, request.find("\r\n"));
        const size_t space1 = line.find(' ');
        const size_t space2 = space1 == std::string::npos ? space1 : line.find(' ', space1 + 1);
        if (space2 == std::string::npos)
            return Refuse(AClient);
        const std::string method = line.substr(0, space1);
        const std::string target = line.substr(space1 + 1, space2 - space1 - 1);
        {
            QMutexLocker lock(&FMutex);
            FRequests << QString::fromStdString(method + ' ' + target);
        }

        const bool tunnel = method == "CONNECT";
        std::string authority = target;
        std::string path;
        if (!tunnel) {
            if (target.rfind("http://", 0) != 0)
                return Refuse(AClient);
            authority = target.substr(7, target.find('/', 7) - 7);
            path = target.substr(7 + authority.size());
            if (path.empty())
                path = "/";
        }
        const size_t colon = authority.rfind(':');
        const std::string host = authority.substr(0, colon);
        const int port = colon == std::string::npos ? 80 : std::atoi(authority.c_str() + colon + 1);
        if (!FNames.contains(QString::fromStdString(host)) || port <= 0 || port > 65535)
            return Refuse(AClient);

        const int server = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in destination = Loopback(quint16(port));
        if (server < 0 || ::connect(server, reinterpret_cast<sockaddr*>(&destination), sizeof destination) != 0) {
            if (server >= 0)
                ::close(server);
            return Refuse(AClient);
        }
        {
            QMutexLocker lock(&FMutex);
            FOpen.insert(server);
        }
        const std::string rest = request.substr(headerEnd + 4);
        bool ok;
        if (tunnel) {
            ok = SendAll(AClient, "HTTP/1.1 200 Connection established\r\n\r\n") && SendAll(server, rest);
        } else {
            // One request per connection: the server closes after its answer, and so do we.
            std::string header = method + ' ' + path + line.substr(space2) + "\r\n";
            size_t start = line.size() + 2;
            while (start < headerEnd) {
                const size_t end = request.find("\r\n", start);
                const std::string field = request.substr(start, end - start);
                std::string name = field.substr(0, field.find(':'));
                for (char& c : name)
                    c = char(std::tolower(static_cast<unsigned char>(c)));
                if (name != "connection" && name != "proxy-connection" && name != "keep-alive")
                    header += field + "\r\n";
                start = end + 2;
            }
            header += "Connection: close\r\n\r\n";
            ok = SendAll(server, header + rest);
        }
        if (ok)
            Pump(AClient, server);
        Close(AClient, server);
    }

    // Copies both ways until both sides have ended.
    static void Pump(int AA, int AB)
    {
        pollfd fds[2] = {{AA, POLLIN, 0}, {AB, POLLIN, 0}};
        bool reading[2] = {true, true};
        char block[65536];
        while (reading[0] || reading[1]) {
            if (::poll(fds, 2, -1) < 0)
                return;
            for (int i = 0; i < 2; ++i) {
                if (!reading[i] || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                const ssize_t n = ::recv(fds[i].fd, block, sizeof block, 0);
                if (n <= 0 || !SendAll(fds[1 - i].fd, std::string(block, size_t(n)))) {
                    if (n < 0)
                        return;
                    reading[i] = false;
                    fds[i].fd = -1;
                    ::shutdown(i == 0 ? AB : AA, SHUT_WR);
                }
            }
        }
    }

    void Refuse(int AClient)
    {
        SendAll(AClient, "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        Close(AClient, -1);
    }

    void Close(int AClient, int AServer)
    {
        QMutexLocker lock(&FMutex);
        for (int fd : {AClient, AServer}) {
            if (fd >= 0 && FOpen.erase(fd))
                ::close(fd);
        }
    }

    QStringList FNames;
    LoopbackListener FListener{64};
    std::atomic<bool> FStopping{false};
    std::thread FAccepting;
    mutable QMutex FMutex;
    std::set<int> FOpen;
    std::vector<std::thread> FConnections;
    QStringList FRequests;
};

} // namespace test_support
