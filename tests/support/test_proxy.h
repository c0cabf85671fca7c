#pragma once

// An HTTP proxy on 127.0.0.1 for tests: plain requests in absolute form and CONNECT tunnels,
// forwarded to this machine only. The names it is given stand for 127.0.0.1, so a service can be
// addressed by a name only the proxy knows; any other host is answered 502 and never looked up.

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
    explicit TestProxy(QStringList ANomes)
        : FNomes(std::move(ANomes))
    {
        FNomes << QStringLiteral("127.0.0.1") << QStringLiteral("localhost");
        FEscuta = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in endereco = Loopback(0);
        socklen_t tamanho = sizeof endereco;
        if (FEscuta < 0 || ::bind(FEscuta, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) != 0
            || ::listen(FEscuta, 64) != 0
            || ::getsockname(FEscuta, reinterpret_cast<sockaddr*>(&endereco), &tamanho) != 0)
            qFatal("the test proxy cannot listen");
        FPorta = ntohs(endereco.sin_port);
        FAceitar = std::thread([this] { Aceitar(); });
    }
    ~TestProxy()
    {
        FParar = true;
        ::shutdown(FEscuta, SHUT_RDWR);
        FAceitar.join();
        {
            QMutexLocker trava(&FMutex);
            for (int fd : FAbertos)
                ::shutdown(fd, SHUT_RDWR);
        }
        for (std::thread& t : FConexoes)
            t.join();
        ::close(FEscuta);
    }
    TestProxy(const TestProxy&) = delete;
    TestProxy& operator=(const TestProxy&) = delete;

    QString Url() const { return QStringLiteral("http://127.0.0.1:%1").arg(FPorta); }
    // The request lines received, such as "POST http://parvilon.test:4242/arquivo/upload" or
    // "CONNECT localhost:4243".
    QStringList Pedidos() const
    {
        QMutexLocker trava(&FMutex);
        return FPedidos;
    }

private:
    static sockaddr_in Loopback(quint16 APorta)
    {
        sockaddr_in endereco{};
        endereco.sin_family = AF_INET;
        endereco.sin_port = htons(APorta);
        endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return endereco;
    }

    void Aceitar()
    {
        for (;;) {
            const int cliente = ::accept(FEscuta, nullptr, nullptr);
            if (cliente < 0 || FParar) {
                if (cliente >= 0)
                    ::close(cliente);
                return;
            }
            QMutexLocker trava(&FMutex);
            FAbertos.insert(cliente);
            FConexoes.emplace_back([this, cliente] { Atender(cliente); });
        }
    }

    static bool EnviarTudo(int AFd, const std::string& ADados)
    {
        for (size_t enviado = 0; enviado < ADados.size();) {
            const ssize_t n = ::send(AFd, ADados.data() + enviado, ADados.size() - enviado, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            enviado += size_t(n);
        }
        return true;
    }

    void Atender(int ACliente)
    {
        std::string pedido;
        char bloco[16384];
        size_t fimCabecalho;
        while ((fimCabecalho = pedido.find("\r\n\r\n")) == std::string::npos && pedido.size() < 65536) {
            const ssize_t n = ::recv(ACliente, bloco, sizeof bloco, 0);
            if (n <= 0)
                return Fechar(ACliente, -1);
            pedido.append(bloco, size_t(n));
        }
        if (fimCabecalho == std::string::npos)
            return Fechar(ACliente, -1);
        const std::string linha = pedido.substr(0, pedido.find("\r\n"));
        const size_t espaco1 = linha.find(' ');
        const size_t espaco2 = espaco1 == std::string::npos ? espaco1 : linha.find(' ', espaco1 + 1);
        if (espaco2 == std::string::npos)
            return Recusar(ACliente);
        const std::string metodo = linha.substr(0, espaco1);
        const std::string alvo = linha.substr(espaco1 + 1, espaco2 - espaco1 - 1);
        {
            QMutexLocker trava(&FMutex);
            FPedidos << QString::fromStdString(metodo + ' ' + alvo);
        }

        const bool tunel = metodo == "CONNECT";
        std::string autoridade = alvo;
        std::string caminho;
        if (!tunel) {
            if (alvo.rfind("http://", 0) != 0)
                return Recusar(ACliente);
            autoridade = alvo.substr(7, alvo.find('/', 7) - 7);
            caminho = alvo.substr(7 + autoridade.size());
            if (caminho.empty())
                caminho = "/";
        }
        const size_t doisPontos = autoridade.rfind(':');
        const std::string host = autoridade.substr(0, doisPontos);
        const int porta = doisPontos == std::string::npos ? 80 : std::atoi(autoridade.c_str() + doisPontos + 1);
        if (!FNomes.contains(QString::fromStdString(host)) || porta <= 0 || porta > 65535)
            return Recusar(ACliente);

        const int servidor = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in destino = Loopback(quint16(porta));
        if (servidor < 0 || ::connect(servidor, reinterpret_cast<sockaddr*>(&destino), sizeof destino) != 0) {
            if (servidor >= 0)
                ::close(servidor);
            return Recusar(ACliente);
        }
        {
            QMutexLocker trava(&FMutex);
            FAbertos.insert(servidor);
        }
        const std::string resto = pedido.substr(fimCabecalho + 4);
        bool ok;
        if (tunel) {
            ok = EnviarTudo(ACliente, "HTTP/1.1 200 Connection established\r\n\r\n") && EnviarTudo(servidor, resto);
        } else {
            // One request per connection: the server closes after its answer, and so do we.
            std::string cabecalho = metodo + ' ' + caminho + linha.substr(espaco2) + "\r\n";
            size_t inicio = linha.size() + 2;
            while (inicio < fimCabecalho) {
                const size_t fim = pedido.find("\r\n", inicio);
                const std::string campo = pedido.substr(inicio, fim - inicio);
                std::string nome = campo.substr(0, campo.find(':'));
                for (char& c : nome)
                    c = char(std::tolower(static_cast<unsigned char>(c)));
                if (nome != "connection" && nome != "proxy-connection" && nome != "keep-alive")
                    cabecalho += campo + "\r\n";
                inicio = fim + 2;
            }
            cabecalho += "Connection: close\r\n\r\n";
            ok = EnviarTudo(servidor, cabecalho + resto);
        }
        if (ok)
            Bombear(ACliente, servidor);
        Fechar(ACliente, servidor);
    }

    // Copies both ways until both sides have ended.
    static void Bombear(int AA, int AB)
    {
        pollfd fds[2] = {{AA, POLLIN, 0}, {AB, POLLIN, 0}};
        bool aberto[2] = {true, true};
        char bloco[65536];
        while (aberto[0] || aberto[1]) {
            if (::poll(fds, 2, -1) < 0)
                return;
            for (int i = 0; i < 2; ++i) {
                if (!aberto[i] || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                const ssize_t n = ::recv(fds[i].fd, bloco, sizeof bloco, 0);
                if (n <= 0 || !EnviarTudo(fds[1 - i].fd, std::string(bloco, size_t(n)))) {
                    if (n < 0)
                        return;
                    aberto[i] = false;
                    fds[i].fd = -1;
                    ::shutdown(i == 0 ? AB : AA, SHUT_WR);
                }
            }
        }
    }

    void Recusar(int ACliente)
    {
        EnviarTudo(ACliente, "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        Fechar(ACliente, -1);
    }

    void Fechar(int ACliente, int AServidor)
    {
        QMutexLocker trava(&FMutex);
        for (int fd : {ACliente, AServidor}) {
            if (fd >= 0 && FAbertos.erase(fd))
                ::close(fd);
        }
    }

    QStringList FNomes;
    int FEscuta = -1;
    quint16 FPorta = 0;
    std::atomic<bool> FParar{false};
    std::thread FAceitar;
    mutable QMutex FMutex;
    std::set<int> FAbertos;
    std::vector<std::thread> FConexoes;
    QStringList FPedidos;
};

} // namespace test_support
