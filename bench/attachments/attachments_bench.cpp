// Screenshot and upload figures, each against the least that does the same work, in one run:
// - the grab of the primary screen against the least X11 grab in process (XShmGetImage into a
//   segment made once, or XGetImage where the server has no shared memory);
// - the JPEG encoding of the same frame against libjpeg-turbo's tjCompress2 (quality 90, 4:2:0);
// - a 10 MiB upload against the curl tool (without "Expect: 100-continue"), to a sink that
//   discards the body at memory speed and to the development chat service; the peak memory that
//   one upload of 1 MiB and of 10 MiB adds in a fresh process;
// - how long the chat window stays hidden for a screenshot against the fixed wait plus the grab
//   plus the encoding.
// Usage: attachments_bench <parvilon_devserver> [rounds]   (needs an X display, e.g. Xvfb)

#include "devserver_fixture.h"
#include "nAnexos_U.h"
#include "nFrmChatParvilonClient_U.h"
#include "nParvilonClasses_U.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <thread>

namespace {

double Mediana(QList<double> AValores)
{
    std::sort(AValores.begin(), AValores.end());
    return AValores[AValores.size() / 2];
}

double Cronometrar(const std::function<void()>& AFuncao)
{
    QElapsedTimer t;
    t.start();
    AFuncao();
    return double(t.nsecsElapsed()) / 1e6;
}

void Comparar(const char* AOque, const QList<double>& ANossa, const char* AReferencia, const QList<double>& ARef)
{
    std::printf("%-34s ours %8.2f ms   %s %8.2f ms   ratio %.2f\n", AOque, Mediana(ANossa), AReferencia, Mediana(ARef),
                Mediana(ANossa) / Mediana(ARef));
}

qint64 CampoStatusKb(const char* ACampo)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& linha : status.readAll().split('\n'))
        if (linha.startsWith(ACampo))
            return linha.mid(qstrlen(ACampo)).trimmed().split(' ').first().toLongLong();
    return -1;
}

// A busy desktop: gradients and noise, so neither encoder gets an easy flat picture.
class Fundo : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QLinearGradient g(0, 0, width(), height());
        g.setColorAt(0, Qt::darkBlue);
        g.setColorAt(0.5, Qt::yellow);
        g.setColorAt(1, Qt::darkRed);
        p.fillRect(rect(), g);
        QRandomGenerator rnd(7);
        for (int i = 0; i < 4000; ++i) {
            p.setPen(QColor::fromRgb(rnd.generate()));
            p.drawText(int(rnd.bounded(width())), int(rnd.bounded(height())), QStringLiteral("Parvilon %1").arg(i));
        }
    }
};

// The least X11 grab of the screen: the segment and the image made once, only the grab timed.
class GrabX11 {
public:
    GrabX11(int ALargura, int AAltura)
        : FDisplay(XOpenDisplay(nullptr))
        , FLargura(ALargura)
        , FAltura(AAltura)
    {
        FShm = XShmQueryExtension(FDisplay);
        if (!FShm)
            return;
        const int tela = DefaultScreen(FDisplay);
        FImagem = XShmCreateImage(FDisplay, DefaultVisual(FDisplay, tela), DefaultDepth(FDisplay, tela), ZPixmap,
                                  nullptr, &FInfo, ALargura, AAltura);
        FInfo.shmid = shmget(IPC_PRIVATE, std::size_t(FImagem->bytes_per_line) * AAltura, IPC_CREAT | 0600);
        FInfo.shmaddr = FImagem->data = static_cast<char*>(shmat(FInfo.shmid, nullptr, 0));
        FInfo.readOnly = False;
        XShmAttach(FDisplay, &FInfo);
        XSync(FDisplay, False);
        shmctl(FInfo.shmid, IPC_RMID, nullptr);
    }
    ~GrabX11()
    {
        if (FShm) {
            XShmDetach(FDisplay, &FInfo);
            XDestroyImage(FImagem);
            shmdt(FInfo.shmaddr);
        }
        XCloseDisplay(FDisplay);
    }
    const char* Nome() const { return FShm ? "XShmGetImage" : "XGetImage"; }
    void Capturar()
    {
        if (FShm) {
            XShmGetImage(FDisplay, DefaultRootWindow(FDisplay), FImagem, 0, 0, AllPlanes);
            return;
        }
        XDestroyImage(XGetImage(FDisplay, DefaultRootWindow(FDisplay), 0, 0, FLargura, FAltura, AllPlanes, ZPixmap));
    }

private:
    Display* FDisplay;
    int FLargura, FAltura;
    bool FShm = false;
    XShmSegmentInfo FInfo{};
    XImage* FImagem = nullptr;
};

// An HTTP receiver that reads each request's body and throws it away, then answers as the chat
// service does, so that the receiving side is never what an upload waits for.
class Ralo {
public:
    Ralo()
    {
        FSocket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in endereco{};
        endereco.sin_family = AF_INET;
        endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t tamanho = sizeof endereco;
        if (bind(FSocket, reinterpret_cast<sockaddr*>(&endereco), tamanho) != 0 || listen(FSocket, 8) != 0
            || getsockname(FSocket, reinterpret_cast<sockaddr*>(&endereco), &tamanho) != 0)
            qFatal("sink: no socket");
        FPorta = ntohs(endereco.sin_port);
        FThread = std::thread([this] { Atender(); });
    }
    ~Ralo()
    {
        FParar = true;
        shutdown(FSocket, SHUT_RDWR);
        FThread.join();
        close(FSocket);
    }
    QString Url() const { return QStringLiteral("http://127.0.0.1:%1").arg(FPorta); }

private:
    void Atender()
    {
        static char bloco[1 << 16];
        const QByteArray corpo =
            R"({"files":[{"name":"dez.bin","size":10485760,"url":"http://127.0.0.1/f/dez.bin","thumbnailUrl":""}]})";
        const QByteArray resposta = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
            + QByteArray::number(corpo.size()) + "\r\nConnection: close\r\n\r\n" + corpo;
        while (!FParar) {
            const int conexao = accept(FSocket, nullptr, nullptr);
            if (conexao < 0)
                continue;
            QByteArray cabecalho;
            qint64 restante = -1;
            ssize_t lidos = 0;
            while (restante != 0 && (lidos = read(conexao, bloco, sizeof bloco)) > 0) {
                if (restante > 0) {
                    restante -= lidos;
                    continue;
                }
                cabecalho.append(bloco, lidos);
                const qsizetype fim = cabecalho.indexOf("\r\n\r\n");
                if (fim < 0)
                    continue;
                const qsizetype campo = cabecalho.toLower().indexOf("content-length:");
                const qint64 tamanho = campo < 0
                    ? 0
                    : cabecalho.mid(campo + 15, cabecalho.indexOf('\r', campo) - campo - 15).trimmed().toLongLong();
                restante = tamanho - (cabecalho.size() - fim - 4);
            }
            if (write(conexao, resposta.constData(), size_t(resposta.size())) < 0)
                std::fprintf(stderr, "sink: answer not sent\n");
            close(conexao);
        }
    }

    int FSocket = -1;
    quint16 FPorta = 0;
    std::atomic<bool> FParar = false;
    std::thread FThread;
};

void EnviarComCurl(const QString& AArquivo, const QString& AUrl)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStringLiteral("curl"),
            {QStringLiteral("-sS"), QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("--noproxy"),
             QStringLiteral("*"), QStringLiteral("-H"), QStringLiteral("Expect:"), QStringLiteral("-F"),
             QStringLiteral("File1=@%1;type=application/octet-stream").arg(AArquivo), AUrl});
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        qFatal("curl failed");
}

void CompararUploads(const char* AOnde, const QString& AUrl, const QString& AArquivo, int ARodadas)
{
    QList<double> nosso, curl;
    for (int i = 0; i < ARodadas; ++i) {
        nosso << Cronometrar([&] { TnParvilonUtils::SendPostData(AUrl, AArquivo); });
        curl << Cronometrar([&] { EnviarComCurl(AArquivo, AUrl); });
    }
    std::printf("upload 10 MiB to %-16s ours %8.2f ms (%6.1f MiB/s)   curl tool %8.2f ms (%6.1f MiB/s)   "
                "throughput ratio %.2f\n",
                AOnde, Mediana(nosso), 10 / (Mediana(nosso) / 1000), Mediana(curl), 10 / (Mediana(curl) / 1000),
                Mediana(curl) / Mediana(nosso));
}

// Run as "--one-upload <address> <file>": one upload, then the growth of the peak memory over
// the memory in use before it, in KiB, on standard output.
int UmUpload(const char* AUrl, const char* AArquivo)
{
    const qint64 antes = CampoStatusKb("VmRSS:");
    TnParvilonUtils::SendPostData(QString::fromLocal8Bit(AUrl), QString::fromLocal8Bit(AArquivo));
    std::printf("%lld\n", CampoStatusKb("VmHWM:") - antes);
    return 0;
}

qint64 CrescimentoNumProcessoNovo(const QString& AUrl, const QString& AArquivo)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--one-upload"), AUrl, AArquivo});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        qFatal("upload process failed");
    return p.readAllStandardOutput().trimmed().toLongLong();
}

// From hide() to show() of each screenshot, told by the window's own events.
class Escondida : public QObject {
public:
    QList<double> Ms;

protected:
    bool eventFilter(QObject*, QEvent* AEvent) override
    {
        if (AEvent->type() == QEvent::Hide)
            FDesde.start();
        else if (AEvent->type() == QEvent::Show && FDesde.isValid()) {
            Ms << double(FDesde.nsecsElapsed()) / 1e6;
            FDesde.invalidate();
        }
        return false;
    }

private:
    QElapsedTimer FDesde;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--one-upload") == 0)
        return UmUpload(argv[2], argv[3]);
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <parvilon_devserver> [rounds]\n", argv[0]);
        return 2;
    }
    const QString devserver = QString::fromLocal8Bit(argv[1]);
    const int rodadas = argc > 2 ? std::max(3, atoi(argv[2])) : 15;
    QTemporaryDir dir;

    Fundo fundo;
    fundo.setWindowFlag(Qt::FramelessWindowHint);
    fundo.setGeometry(QGuiApplication::primaryScreen()->geometry());
    fundo.show();
    if (!QTest::qWaitForWindowExposed(&fundo))
        qFatal("no display");
    QTest::qWait(300);

    QImage quadro;
    TnAnexos::CapturarTelaPrincipal([&quadro](const QImage& ATela) { quadro = ATela.copy(); });
    std::printf("screen %dx%d, %d rounds (medians); the machine may be loaded by other work\n", quadro.width(),
                quadro.height(), rodadas);

    GrabX11 x11(quadro.width(), quadro.height());
    QList<double> grabNossa, grabX11;
    for (int i = 0; i < rodadas; ++i) {
        grabNossa << Cronometrar([] { TnAnexos::CapturarTelaPrincipal([](const QImage&) {}); });
        grabX11 << Cronometrar([&] { x11.Capturar(); });
    }
    Comparar("grab of the primary screen", grabNossa, x11.Nome(), grabX11);

    tjhandle turbo = tjInitCompress();
    QList<double> jpegNosso, jpegTurbo;
    QByteArray nosso;
    unsigned long tamanhoTurbo = 0;
    for (int i = 0; i < rodadas; ++i) {
        jpegNosso << Cronometrar([&] { nosso = TnAnexos::CodificarJpeg(quadro, TnAnexos::CQualidadeJpeg); });
        jpegTurbo << Cronometrar([&] {
            unsigned char* saida = nullptr;
            tjCompress2(turbo, quadro.constBits(), quadro.width(), int(quadro.bytesPerLine()), quadro.height(),
                        TJPF_BGRX, &saida, &tamanhoTurbo, TJSAMP_420, TnAnexos::CQualidadeJpeg, 0);
            tjFree(saida);
        });
    }
    tjDestroy(turbo);
    Comparar("JPEG encoding, quality 90, 4:2:0", jpegNosso, "tjCompress2", jpegTurbo);
    std::printf("%-34s ours %lld bytes, tjCompress2 %lu bytes\n", "", qint64(nosso.size()), tamanhoTurbo);

    const QString arquivo = dir.filePath(QStringLiteral("dez.bin"));
    {
        QFile f(arquivo);
        f.open(QIODevice::WriteOnly);
        QByteArray bloco(1 << 20, '\0');
        QRandomGenerator rnd(3);
        for (int i = 0; i < 10; ++i) {
            rnd.fillRange(reinterpret_cast<quint32*>(bloco.data()), bloco.size() / 4);
            f.write(bloco);
        }
    }
    Ralo ralo;
    const QString urlRalo = ralo.Url() + TnAnexos::CUploadPath;
    CompararUploads("a sink", urlRalo, arquivo, rodadas);

    test_support::DevServer servidor(devserver);
    if (!servidor.Start({QStringLiteral("--storage"), dir.filePath(QStringLiteral("storage"))}))
        qFatal("the development service did not start");
    CompararUploads("the dev service", servidor.Url() + TnAnexos::CUploadPath, arquivo, rodadas);
    servidor.Stop();
    const QString umMib = dir.filePath(QStringLiteral("um.bin"));
    {
        QFile f(umMib);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(1 << 20, 'x'));
    }
    std::printf("peak memory growth of one upload in a fresh process: 1 MiB file %lld KiB, 10 MiB file %lld KiB\n",
                CrescimentoNumProcessoNovo(urlRalo, umMib), CrescimentoNumProcessoNovo(urlRalo, arquivo));

    // The chat window's screenshot, its upload going to the sink.
    TnParserParameters::SetarLinhaDeComando(QStringLiteral("\"PParvilonApp\" -Url ") + ralo.Url());
    TnFrmChatParvilonClient chat;
    chat.Iniciar();
    chat.resize(415, 450);
    chat.Abrir();
    if (!QTest::qWaitForWindowExposed(&chat))
        qFatal("chat window not shown");
    Escondida escondida;
    chat.installEventFilter(&escondida);
    for (int i = 0; i < rodadas; ++i) {
        chat.PrintScreenClient();
        // The upload ends meanwhile; a request while it runs would be ignored.
        QTest::qWait(300);
    }
    const double referencia = 500 + Mediana(grabNossa) + Mediana(jpegNosso);
    std::printf("%-34s ours %8.2f ms   wait 500 ms + grab + encoding %8.2f ms   ratio %.2f\n",
                "chat window hidden for a screenshot", Mediana(escondida.Ms), referencia,
                Mediana(escondida.Ms) / referencia);
    QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/temp")).removeRecursively();
    return 0;
}
