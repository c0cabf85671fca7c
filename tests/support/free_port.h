#pragma once

#include <QTcpServer>

namespace test_support {

// A local port where nothing listens: one that was free a moment ago.
inline quint16 FreePort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

} // namespace test_support
