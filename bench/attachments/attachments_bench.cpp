// Screenshot and upload figures against the reference tools, in the same run:
// - capture + JPEG encoding of the primary screen vs `cjpeg -quality 90` on the same raw frame;
// - a 10 MiB upload to the development chat service vs the `curl` tool posting the same file;
// - this process's peak memory across the uploads (the file is streamed, not held).
// Usage: attachments_bench <parvilon_devserver> [rounds]   (needs a display, e.g. Xvfb)

#include "nAnexos_U.h"
#include "nParvilonClasses_U.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <cstdio>

namespace {

qint64 PicoMemoriaKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& linha : status.readAll().split('\n'))
        if (linha.startsWith("VmHWM:"))
            return linha.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

double Mediana(QList<double> _AValores)
{
    std::sort(_AValores.begin(), _AValores.end());
    return _AValores[_AValores.size() / 2];
}

double Cronometrar(const std::function<void()>& _AFuncao)
{
    QElapsedTimer t;
    t.start();
    _AFuncao();
    return double(t.nsecsElapsed()) / 1e6;
}

void Executar(const QString& _APrograma, const QStringList& _AArgs)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(_APrograma, _AArgs);
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        qFatal("%s failed", qPrintable(_APrograma));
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

} // namespace

int main(int argc, char** argv)
{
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

    // Capture + encoding, ours, against cjpeg on the same frame.
    const QImage quadro = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB888);
    const QString ppm = dir.filePath(QStringLiteral("frame.ppm"));
    quadro.save(ppm, "PPM");
    const QString saidaCjpeg = dir.filePath(QStringLiteral("cjpeg.jpg"));
    QList<double> nossa, somenteCodificacao, cjpeg;
    QByteArray jpeg;
    for (int i = 0; i < rodadas; ++i) {
        nossa << Cronometrar([&] { jpeg = TnParvilonUtils::CapturaTelaJpg(nullptr); });
        somenteCodificacao << Cronometrar([&] { TnAnexos::CodificarJpeg(quadro, 90); });
        cjpeg << Cronometrar([&] { Executar(QStringLiteral("cjpeg"), {QStringLiteral("-quality"), QStringLiteral("90"), QStringLiteral("-outfile"), saidaCjpeg, ppm}); });
    }
    std::printf("screen %dx%d, %d rounds (medians)\n", quadro.width(), quadro.height(), rodadas);
    std::printf("capture+encode (ours)      %8.2f ms  (%lld bytes)\n", Mediana(nossa), qint64(jpeg.size()));
    std::printf("encode only (ours)         %8.2f ms\n", Mediana(somenteCodificacao));
    std::printf("cjpeg -quality 90 (process)%8.2f ms  (%lld bytes)\n", Mediana(cjpeg), QFileInfo(saidaCjpeg).size());
    std::printf("ratio capture+encode / cjpeg   %.2f\n", Mediana(nossa) / Mediana(cjpeg));
    std::printf("ratio encode only / cjpeg      %.2f\n", Mediana(somenteCodificacao) / Mediana(cjpeg));

    // Upload of 10 MiB, ours against the curl tool, to the same endpoint.
    QProcess servidor;
    servidor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    servidor.start(devserver, {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--storage"), dir.filePath(QStringLiteral("storage"))});
    servidor.waitForReadyRead(20000);
    const QString base = QString::fromUtf8(servidor.readLine().trimmed().mid(10));
    const QString url = base + QStringLiteral("/arquivo/upload");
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
    const double mib = 10.0;
    const qint64 picoAntes = PicoMemoriaKb();
    QList<double> nosso, curl;
    for (int i = 0; i < rodadas; ++i) {
        nosso << Cronometrar([&] { TnParvilonUtils::SendPostData(url, arquivo); });
        curl << Cronometrar([&] {
            Executar(QStringLiteral("curl"), {QStringLiteral("-sS"), QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("--noproxy"), QStringLiteral("*"),
                                              QStringLiteral("-F"), QStringLiteral("File1=@%1;type=application/octet-stream").arg(arquivo), url});
        });
        QProcess limpar;
        limpar.start(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("--noproxy"), QStringLiteral("*"), QStringLiteral("-o"), QStringLiteral("/dev/null"), base + QStringLiteral("/_control?events=clear")});
        limpar.waitForFinished();
    }
    const qint64 picoDepois = PicoMemoriaKb();
    servidor.terminate();
    servidor.waitForFinished(5000);
    std::printf("upload 10 MiB (ours)       %8.2f ms  %7.1f MiB/s\n", Mediana(nosso), mib / (Mediana(nosso) / 1000));
    std::printf("upload 10 MiB (curl tool)  %8.2f ms  %7.1f MiB/s\n", Mediana(curl), mib / (Mediana(curl) / 1000));
    std::printf("throughput ratio ours / curl   %.2f\n", Mediana(curl) / Mediana(nosso));
    std::printf("peak memory before uploads %lld KiB, after %lld KiB (growth %lld KiB; file 10240 KiB)\n",
                picoAntes, picoDepois, picoDepois - picoAntes);
    return 0;
}
