#pragma once

// The proxy an upload goes through: the one Qt resolves from the system's configuration for the
// same address, as the page does (on Linux the environment's http_proxy, https_proxy and
// no_proxy; on Windows the system's settings).

#include <QString>

struct TnProxyUpload {
    // libcurl's form "http://host:port" or "socks5h://host:port"; empty for a direct connection.
    QString Endereco;
    QString Usuario;
    QString Senha;

    // Safe from any thread: Qt serialises the system lookup.
    static TnProxyUpload Para(const QString& AUrl);
};
