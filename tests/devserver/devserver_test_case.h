#pragma once

// The start of the service tests that take a fresh development service for every case.

#include "devserver_fixture.h"

#include <QObject>
#include <QTest>

#include <memory>

class FreshDevServerTest : public QObject {
    Q_OBJECT

protected:
    std::unique_ptr<test_support::DevServer> server;

private slots:
    void init()
    {
        server = std::make_unique<test_support::DevServer>();
        QVERIFY(server->Start());
    }
    void cleanup() { server.reset(); }
};
