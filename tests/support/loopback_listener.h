#pragma once

// A plain socket listening on 127.0.0.1 at a port the system picks, for the tests that need a
// listener no event loop serves: one whose queue of connections fills up, or one a thread of the
// test accepts on by itself.

#include <QtGlobal>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace test_support {

class LoopbackListener {
public:
    // `ABacklog`: the connections the system completes and queues before it stops answering.
    explicit LoopbackListener(int ABacklog)
        : FFd(::socket(AF_INET, SOCK_STREAM, 0))
    {
        FAddress.sin_family = AF_INET;
        FAddress.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof FAddress;
        if (FFd >= 0
            && (::bind(FFd, Address(), sizeof FAddress) != 0 || ::listen(FFd, ABacklog) != 0
                || ::getsockname(FFd, reinterpret_cast<sockaddr*>(&FAddress), &size) != 0)) {
            ::close(FFd);
            FFd = -1;
        }
    }
    ~LoopbackListener()
    {
        if (FFd >= 0)
            ::close(FFd);
    }
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    bool Listening() const { return FFd >= 0; }
    int Fd() const { return FFd; }
    quint16 Port() const { return ntohs(FAddress.sin_port); }
    // For connect(): where it listens, and that address's size.
    const sockaddr* Address() const { return reinterpret_cast<const sockaddr*>(&FAddress); }
    static constexpr socklen_t kAddressSize = sizeof(sockaddr_in);

private:
    int FFd;
    sockaddr_in FAddress{};
};

} // namespace test_support
