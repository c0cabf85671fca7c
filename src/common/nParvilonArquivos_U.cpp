// The launcher's data folder, the working folders below it, whole-file text reading and
// writing, silent folder deletion and the optional action log.

#include "nParvilonArquivos_U.h"

#include "nArquivoTexto_U.h"
#include "nParvilonClasses_U.h"
#include "nParvilonTexto_U.h"
#include "nTextoOs_U.h"

#include "os.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryFile>

#include <functional>
#include <system_error>

namespace {

using nTextoOs::DeOs;
using nTextoOs::ParaOs;

QString ProgramFolder() { return DeOs(os::executableDir()); }
QChar Separador() { return QChar(os::nativeSeparator()); }

QString ComSeparador(const QString& APasta)
{
    const QString pasta = QDir::toNativeSeparators(APasta);
    return pasta.endsWith(Separador()) ? pasta : pasta + Separador();
}

// Why no file can be made in the folder, in the system's words; empty when one can. Nothing is
// created: a missing folder is judged by its nearest existing parent.
QString MotivoPastaSemGravacao(const QString& APasta)
{
    const QString pasta = QFileInfo(APasta).absoluteFilePath();
    QString existente = pasta;
    while (!QFileInfo::exists(existente) && QFileInfo(existente).absolutePath() != existente)
        existente = QFileInfo(existente).absolutePath();
    if (!QFileInfo(existente).isDir())
        return QString::fromLocal8Bit(std::make_error_code(std::errc::not_a_directory).message());
    QTemporaryFile sonda(ComSeparador(existente) + QStringLiteral(".parvilon-XXXXXX"));
    if (!sonda.open())
        return sonda.errorString();
    if (existente != pasta)
        return QString::fromLocal8Bit(std::make_error_code(std::errc::no_such_file_or_directory).message());
    return QString();
}

// The write error's words, whatever its reason.
QString TextoFalhaGravacao(const QString& APath, const QString& AMotivo)
{
    return QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(APath, AMotivo);
}

QString ErroDeGravacao(const QString& APath, const QString& AMotivo)
{
    return TnParvilonUtils::MensagemFalhaGravacao(APath, AMotivo);
}

// Denying other writers: a file that another process is writing fails instead of being read
// half-written.
std::string LerBytesBrutos(const QString& APath)
{
    std::string bytes;
    os::Text erro;
    if (!os::readFileDenyingWriters(ParaOs(APath), bytes, erro))
        throw EParvilonError(QStringLiteral("Não foi possível ler o arquivo \"%1\": %2").arg(APath, DeOs(erro)));
    return bytes;
}

QByteArray LerBytes(const QString& APath)
{
    const std::string bytes = LerBytesBrutos(APath);
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

// The new content goes to a temporary file beside the old one and replaces it only once it is
// whole, so a failed write never leaves the old file empty or short.
// A short write is no error yet: the rest is written again, so that a full disk fails with its
// reason instead of leaving a short file.
bool EscreverTudo(QFileDevice& AArquivo, const QByteArray& ABytes)
{
    for (qsizetype feito = 0; feito < ABytes.size();) {
        const qint64 escrito = AArquivo.write(ABytes.constData() + feito, ABytes.size() - feito);
        if (escrito <= 0)
            return false;
        feito += qsizetype(escrito);
    }
    return true;
}

// Unbuffered, so that a failed write fails at once with the system's reason (a full disk says
// so): through Qt's buffer it reports "Unknown error", or a short write that commit() accepts.
void SubstituirArquivoEmPartes(const QString& APath,
                               const std::function<void(const std::function<void(const QByteArray&)>&)>& AGerar)
{
    QSaveFile arquivo(APath);
    // A folder where no temporary file can be made still lets an existing file be rewritten.
    arquivo.setDirectWriteFallback(true);
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw EParvilonError(ErroDeGravacao(APath, arquivo.errorString()));
    QString motivo;
    AGerar([&](const QByteArray& AParte) {
        if (motivo.isEmpty() && !EscreverTudo(arquivo, AParte))
            motivo = arquivo.errorString();
    });
    if (!motivo.isEmpty()) {
        arquivo.cancelWriting();
        throw EParvilonError(ErroDeGravacao(APath, motivo));
    }
    if (!arquivo.commit())
        throw EParvilonError(ErroDeGravacao(APath, arquivo.errorString()));
}

void SubstituirArquivo(const QString& APath, const QByteArray& ABytes)
{
    SubstituirArquivoEmPartes(APath, [&](const auto& AEscrever) { AEscrever(ABytes); });
}

// Adds bytes at the end; on a failure the file is cut back to what it held.
void AcrescentarBytes(const QString& APath, const QByteArray& ABytes, qint64 ATamanhoAnterior)
{
    QFile arquivo(APath);
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        throw EParvilonError(ErroDeGravacao(APath, arquivo.errorString()));
    if (!EscreverTudo(arquivo, ABytes) || !arquivo.flush()) {
        const QString motivo = arquivo.errorString();
        arquivo.resize(ATamanhoAnterior);
        throw EParvilonError(ErroDeGravacao(APath, motivo));
    }
}

// Files in shared places (the action log, the screenshots) are written only by the path
// itself: a link as the file or as one of its folders below `ABase` is refused, so nobody who
// can place a link there gets the launcher to write where the link points.
void RecusarLinks(const QString& APath, const QString& ABase)
{
    const QString base = QDir::cleanPath(QFileInfo(ABase).absoluteFilePath());
    for (QString atual = QDir::cleanPath(QFileInfo(APath).absoluteFilePath());
         atual != base && atual.startsWith(base) && atual.size() > base.size(); atual = QFileInfo(atual).path())
        if (os::isSymbolicLink(ParaOs(atual)))
            // The link is the reason, whatever the folder it points to would allow.
            throw EParvilonError(TextoFalhaGravacao(APath, DeOs(os::symbolicLinkRefusal())));
}

void AcrescentarBytesPrivado(const QString& APath, const QByteArray& ABytes, qint64 ATamanhoAnterior)
{
    os::PrivateFileWriter arquivo(ParaOs(APath), os::PrivateFileWriter::Mode::Append);
    if (!arquivo.isOpen())
        throw EParvilonError(ErroDeGravacao(APath, DeOs(arquivo.error())));
    if (!arquivo.write(ABytes.constData(), std::size_t(ABytes.size()))) {
        const QString motivo = DeOs(arquivo.error());
        arquivo.resize(ATamanhoAnterior);
        throw EParvilonError(ErroDeGravacao(APath, motivo));
    }
    if (!arquivo.close())
        throw EParvilonError(ErroDeGravacao(APath, DeOs(arquivo.error())));
}

// As SubstituirArquivoEmPartes: a temporary file of the owner's alone beside the old one, which
// takes the old one's place once whole; a link at the path would be replaced, never followed.
void SubstituirArquivoPrivadoEmPartes(const QString& APath,
                                      const std::function<void(const std::function<void(const QByteArray&)>&)>& AGerar)
{
    const QString temporario = APath + QStringLiteral(".%1.tmp").arg(QDateTime::currentMSecsSinceEpoch(), 0, 36);
    os::PrivateFileWriter arquivo(ParaOs(temporario), os::PrivateFileWriter::Mode::CreateNew);
    if (!arquivo.isOpen())
        throw EParvilonError(ErroDeGravacao(APath, DeOs(arquivo.error())));
    QString motivo;
    AGerar([&](const QByteArray& AParte) {
        if (motivo.isEmpty() && !arquivo.write(AParte.constData(), std::size_t(AParte.size())))
            motivo = DeOs(arquivo.error());
    });
    os::Text erro;
    if (motivo.isEmpty() && !arquivo.close())
        motivo = DeOs(arquivo.error());
    if (motivo.isEmpty() && !os::replaceFile(ParaOs(temporario), ParaOs(APath), erro))
        motivo = DeOs(erro);
    if (!motivo.isEmpty()) {
        arquivo.close();
        QFile::remove(temporario);
        throw EParvilonError(ErroDeGravacao(APath, motivo));
    }
}

// The text file rules of GravarArquivo; `ABase` set: written privately, never through a link.
void GravarArquivoEm(const QString& AConteudo, const QString& APath, bool AAppend, const QString& ABase)
{
    const bool privado = !ABase.isEmpty();
    if (privado)
        RecusarLinks(APath, ABase);
    auto substituir = [&](const std::function<void(const std::function<void(const QByteArray&)>&)>& AGerar) {
        if (privado)
            SubstituirArquivoPrivadoEmPartes(APath, AGerar);
        else
            SubstituirArquivoEmPartes(APath, AGerar);
    };
    if (AAppend && os::fileExists(ParaOs(APath))) {
        // A view on the bytes read: for a long log a copy would cost as much as the read itself.
        const std::string brutos = LerBytesBrutos(APath);
        const QByteArray atuais = QByteArray::fromRawData(brutos.data(), qsizetype(brutos.size()));
        if (TnArquivoTexto::EhCanonico(atuais)) {
            // The rewrite would give back these same bytes followed by the new line: add only it.
            const TnCodificacao codificacao = TnArquivoTexto::DetectarCodificacao(atuais);
            const QByteArray linha = TnArquivoTexto::CodificarSemMarca(AConteudo + QStringLiteral("\r\n"), codificacao);
            if (privado)
                AcrescentarBytesPrivado(APath, linha, atuais.size());
            else
                AcrescentarBytes(APath, linha, atuais.size());
            return;
        }
        // Another form (LF line ends, a last line without a break): rewritten once, piece by
        // piece, into the form that later appends only add to.
        substituir([&](const auto& AEscrever) {
            TnArquivoTexto::ReescreverEmPartes(atuais, AConteudo + QStringLiteral("\r\n"), AEscrever);
        });
        return;
    }
    const QByteArray bytes = TnArquivoTexto::Codificar(TnArquivoTexto::SepararLinhas(AConteudo), TnCodificacao::Ansi);
    substituir([&](const auto& AEscrever) { AEscrever(bytes); });
}

QChar SeparadorDoFormato(const QString& AFormato, QChar APadrao)
{
    bool citado = false;
    for (QChar c : AFormato) {
        if (c == u'\'')
            citado = !citado;
        else if (!citado && (c.isPunct() || c.isSymbol()))
            return c;
    }
    return APadrao;
}

// The log is a plain file anyone may read: access tokens are masked where an address carries
// them, the chat login's path segment and a "token" query value, and nowhere else in the line.
QString OcultarTokens(QString AMsg)
{
    const QString mascara = QStringLiteral("***");
    const QString token = TnParserParameters::GetValue(QStringLiteral("token"));
    if (!token.isEmpty()) {
        static const QRegularExpression antesDoToken(QStringLiteral("/ChatWidget/Login/|[?&]token="),
                                                     QRegularExpression::CaseInsensitiveOption);
        for (qsizetype pos = 0;;) {
            const QRegularExpressionMatch achado = antesDoToken.match(AMsg, pos);
            if (!achado.hasMatch())
                break;
            pos = achado.capturedEnd();
            if (QStringView(AMsg).mid(pos).startsWith(token)) {
                AMsg.replace(pos, token.size(), mascara);
                pos += mascara.size();
            }
        }
    }
    // A generated token runs to the next query value.
    static const QRegularExpression tokenNaConsulta(QStringLiteral("([?&]token=)[^&]*"),
                                                    QRegularExpression::CaseInsensitiveOption);
    return AMsg.replace(tokenNaConsulta, QStringLiteral("\\1***"));
}

QString DoisDigitos(int AValor) { return QStringLiteral("%1").arg(AValor, 2, 10, QChar(u'0')); }

// The data folder and ADir below it, split at "\" and "/" (empty levels skipped); each level is
// handed to ACriar in turn, from the top. Ends with the separator.
QString PegarCriarNiveis(const QString& ADir, const std::function<void(const QString&)>& ACriar)
{
    QString resultado = TnParvilonUtils::PegarPastaDados();
    QString relativo = ADir;
    relativo.replace(u'/', u'\\');
    for (const QString& segmento : TnParvilonUtils::StrToStrArray(relativo, u'\\')) {
        if (nParvilonTexto::TrimBrancos(segmento).isEmpty())
            continue;
        resultado += Separador() + segmento;
        ACriar(resultado);
    }
    return resultado + Separador();
}

} // namespace

QString TnParvilonUtils::PegarPastaDadosUsuario()
{
#ifdef _WIN32
    QString base = qEnvironmentVariable("LOCALAPPDATA");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/AppData/Local");
#else
    // Only an absolute XDG_DATA_HOME counts; a relative one is ignored, as the XDG rules say.
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
#endif
    return ComSeparador(ComSeparador(base) + QStringLiteral("Parvilon"));
}

QString TnParvilonUtils::EscolherPastaDados(const QString& APastaPrograma)
{
    // A file actually made there is the only honest test: permissions alone miss read-only
    // mounts, and on Windows a protected folder can look writable.
    QTemporaryFile sonda(ComSeparador(APastaPrograma) + QStringLiteral(".parvilon-XXXXXX"));
    if (sonda.open())
        return ComSeparador(APastaPrograma);
    const QString pasta = PegarPastaDadosUsuario();
    // A failure shows where it matters: in the first write into it, with the folder named.
    QDir().mkpath(pasta);
    return pasta;
}

QString TnParvilonUtils::PegarPastaDados()
{
    static const QString pasta = EscolherPastaDados(ProgramFolder());
    return pasta;
}

QString TnParvilonUtils::MensagemFalhaGravacao(const QString& APath, const QString& AMotivo)
{
    const QString pasta = QDir::toNativeSeparators(QFileInfo(APath).absolutePath());
    const QString motivoPasta = MotivoPastaSemGravacao(pasta);
    if (!motivoPasta.isEmpty())
        return TextoFalhaGravacao(APath,
                                  QStringLiteral("não é possível gravar na pasta \"%1\": %2").arg(pasta, motivoPasta));
    return TextoFalhaGravacao(APath, AMotivo);
}

QString TnParvilonUtils::PegarDirTemp() { return QStringLiteral("temp"); }

QString TnParvilonUtils::PegarCriarPastaTemp()
{
    const QString pasta = PegarPastaDados() + PegarDirTemp() + Separador();
    if (!os::directoryExists(ParaOs(pasta)))
        os::createDirectory(ParaOs(pasta));
    return pasta;
}

QString TnParvilonUtils::PegarCriarDiretorioPrivado(const QString& ADir)
{
    bool ligado = false;
    return PegarCriarNiveis(ADir, [&](const QString& ANivel) {
        // A link on the way is left alone and nothing is made through it: the write into it is
        // refused, naming the file.
        ligado = ligado || os::isSymbolicLink(ParaOs(ANivel));
        if (!ligado)
            os::createPrivateDirectory(ParaOs(ANivel));
    });
}

QString TnParvilonUtils::PegarCriarDiretorio(const QString& ADir)
{
    return PegarCriarNiveis(ADir, [](const QString& ANivel) {
        if (!os::directoryExists(ParaOs(ANivel)))
            os::createDirectory(ParaOs(ANivel));
    });
}

void TnParvilonUtils::GravarArquivo(const QString& AConteudo, const QString& APath, bool AAppend)
{
    GravarArquivoEm(AConteudo, APath, AAppend, QString());
}

void TnParvilonUtils::GravarBytesPrivado(const QByteArray& ABytes, const QString& APath, const QString& ABase)
{
    RecusarLinks(APath, ABase);
    os::PrivateFileWriter arquivo(ParaOs(APath), os::PrivateFileWriter::Mode::Truncate);
    if (!arquivo.isOpen())
        throw EParvilonError(MensagemFalhaGravacao(APath, DeOs(arquivo.error())));
    // What was written of a file that failed is no file and goes.
    if (!arquivo.write(ABytes.constData(), std::size_t(ABytes.size())) || !arquivo.close()) {
        const QString motivo = DeOs(arquivo.error());
        arquivo.close();
        QFile::remove(APath);
        throw EParvilonError(MensagemFalhaGravacao(APath, motivo));
    }
}

void TnParvilonUtils::GravarArquivoSemPerda(const QString& AConteudo, const QString& APath)
{
    const bool cabeEmAnsi = os::fromAnsi(os::toAnsi(ParaOs(AConteudo))) == ParaOs(AConteudo);
    SubstituirArquivo(APath,
                      TnArquivoTexto::Codificar(TnArquivoTexto::SepararLinhas(AConteudo),
                                                cabeEmAnsi ? TnCodificacao::Ansi : TnCodificacao::Utf8));
}

QString TnParvilonUtils::PegarConteudoArquivo(const QString& ANomeArquivo)
{
    QString texto;
    for (const QString& linha : TnArquivoTexto::Decodificar(LerBytes(ANomeArquivo)).Linhas)
        texto += linha + QStringLiteral("\r\n");
    return texto;
}

void TnParvilonUtils::DeleteFolder(const QString& FolderName, quintptr /*AHandle*/)
{
    os::deleteTreeSilently(ParaOs(FolderName));
}

void TnParvilonUtils::LogarAcoesParvilon(const QString& AMsg)
{
    LogarAcoesParvilon(AMsg, QDateTime::currentDateTime(), QLocale::system());
}

void TnParvilonUtils::LogarAcoesParvilon(const QString& AMsg, const QDateTime& AAgora, const QLocale& ALocal)
{
    if (!os::fileExists(ParaOs(ProgramFolder() + QStringLiteral("logar_Parvilon"))))
        return;
    const QChar barra = SeparadorDoFormato(ALocal.dateFormat(QLocale::ShortFormat), u'/');
    const QChar doisPontos = SeparadorDoFormato(ALocal.timeFormat(QLocale::ShortFormat), u':');
    const QDate data = AAgora.date();
    const QTime hora = AAgora.time();
    const QString linha = DoisDigitos(data.day()) + barra + DoisDigitos(data.month()) + barra
        + QStringLiteral("%1").arg(data.year(), 4, 10, QChar(u'0')) + u' ' + DoisDigitos(hora.hour()) + doisPontos
        + DoisDigitos(hora.minute()) + doisPontos + DoisDigitos(hora.second()) + QStringLiteral(" - ")
        + OcultarTokens(AMsg);
    // Under the current folder, which may be anyone's: never through a link, the user's alone.
    GravarArquivoEm(linha, PegarDirTemp() + Separador() + QStringLiteral("ParvilonLog.txt"), true, QDir::currentPath());
}
