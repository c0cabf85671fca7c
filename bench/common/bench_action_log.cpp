// Cost of the 1st, 1,000th and 10,000th action-log append, as ratios to the first, all through
// the same path: the log file exists, empty before the 1st. Each figure is the median of several
// runs, each on a log freshly prepared with the lines before it. The same is measured for a log
// that is not in the form the log writes (one line ended by a lone LF), where every append has
// to rewrite the whole file; and, apart, the append that has to create the file.

#include "nParvilonArquivos_U.h"
#include "nParvilonClasses_U.h"

#include "nTextoOs_U.h"
#include "os.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr int Repeticoes = 15;
const QByteArray Linha = "15/02/2023 14:03:07 - AbrirUrlNoBrowser http://parvilon.example/ChatWidget/Login/x\r\n";

// ALinhasAntes < 0: no file at all.
bool PrepararLog(const QString& APath, int ALinhasAntes, bool AFormaPropria)
{
    QByteArray bytes;
    bytes.reserve(Linha.size() * std::max(0, ALinhasAntes));
    for (int i = 0; i < ALinhasAntes; ++i)
        bytes += Linha;
    if (!AFormaPropria && !bytes.isEmpty())
        bytes.remove(bytes.indexOf('\r'), 1);
    QFile::remove(APath);
    if (ALinhasAntes < 0)
        return true;
    QFile f(APath);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

double MedianaMicrossegundos(const QString& APath, int ALinhasAntes, bool AFormaPropria)
{
    std::vector<double> tempos;
    for (int r = 0; r < Repeticoes; ++r) {
        if (!PrepararLog(APath, ALinhasAntes, AFormaPropria))
            return -1;
        const auto inicio = std::chrono::steady_clock::now();
        TnParvilonUtils::LogarAcoesParvilon(QStringLiteral("AbrirUrlNoBrowser http://parvilon.example/x"));
        const auto fim = std::chrono::steady_clock::now();
        tempos.push_back(std::chrono::duration<double, std::micro>(fim - inicio).count());
    }
    std::nth_element(tempos.begin(), tempos.begin() + Repeticoes / 2, tempos.end());
    return tempos[Repeticoes / 2];
}

} // namespace

int main()
{
    QTemporaryDir trabalho;
    if (!trabalho.isValid() || !QDir(trabalho.path()).mkdir(QStringLiteral("temp"))
        || !QDir::setCurrent(trabalho.path()))
        return 1;
    const QString chave = nTextoOs::DeOs(os::executableDir()) + QStringLiteral("logar_Parvilon");
    QFile(chave).open(QIODevice::WriteOnly);
    const QString log = trabalho.filePath(QStringLiteral("temp/ParvilonLog.txt"));

    std::printf("action log append, median of %d runs\n", Repeticoes);
    std::printf("%-8s %14s %8s %16s %8s\n", "append", "own form (us)", "ratio", "rewrite (us)", "ratio");
    double primeiroProprio = 0;
    double primeiraReescrita = 0;
    try {
        for (int n : {1, 1000, 10000}) {
            const double proprio = MedianaMicrossegundos(log, n - 1, true);
            // The first append finds an empty file, so both forms start alike.
            const double reescrita = MedianaMicrossegundos(log, n - 1, false);
            if (n == 1) {
                primeiroProprio = proprio;
                primeiraReescrita = reescrita;
            }
            std::printf("%-8d %14.1f %8.2f %16.1f %8.2f\n", n, proprio, proprio / primeiroProprio, reescrita,
                        reescrita / primeiraReescrita);
        }
        std::printf("append creating the file: %.1f us\n", MedianaMicrossegundos(log, -1, true));
    } catch (const EParvilonError& erro) {
        std::fprintf(stderr, "%s\n", qPrintable(erro.Message()));
        QFile::remove(chave);
        return 1;
    }
    QFile::remove(chave);
    return 0;
}
