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

QString ComSeparador(const QString& _APasta)
{
    const QString pasta = QDir::toNativeSeparators(_APasta);
    return pasta.endsWith(Separador()) ? pasta : pasta + Separador();
}

// Why no file can be made in the folder, in the system's words; empty when one can. Nothing is
// created: a missing folder is judged by its nearest existing parent.
QString MotivoPastaSemGravacao(const QString& _APasta)
{
    const QString pasta = QFileInfo(_APasta).absoluteFilePath();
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

QString ErroDeGravacao(const QString& _APath, const QString& _AMotivo)
{
    return TnParvilonUtils::MensagemFalhaGravacao(_APath, _AMotivo);
}

// Denying other writers: a file that another process is writing fails instead of being read
// half-written.
std::string LerBytesBrutos(const QString& _APath)
{
    std::string bytes;
    os::Text erro;
    if (!os::readFileDenyingWriters(ParaOs(_APath), bytes, erro))
        throw EParvilonError(QStringLiteral("Não foi possível ler o arquivo \"%1\": %2").arg(_APath, DeOs(erro)));
    return bytes;
}

QByteArray LerBytes(const QString& _APath)
{
    const std::string bytes = LerBytesBrutos(_APath);
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

// The new content goes to a temporary file beside the old one and replaces it only once it is
// whole, so a failed write never leaves the old file empty or short.
// A short write is no error yet: the rest is written again, so that a full disk fails with its
// reason instead of leaving a short file.
bool EscreverTudo(QFileDevice& _AArquivo, const QByteArray& _ABytes)
{
    for (qsizetype feito = 0; feito < _ABytes.size();) {
        const qint64 escrito = _AArquivo.write(_ABytes.constData() + feito, _ABytes.size() - feito);
        if (escrito <= 0)
            return false;
        feito += qsizetype(escrito);
    }
    return true;
}

// Unbuffered, so that a failed write fails at once with the system's reason (a full disk says
// so): through Qt's buffer it reports "Unknown error", or a short write that commit() accepts.
void SubstituirArquivoEmPartes(const QString& _APath,
                               const std::function<void(const std::function<void(const QByteArray&)>&)>& _AGerar)
{
    QSaveFile arquivo(_APath);
    // A folder where no temporary file can be made still lets an existing file be rewritten.
    arquivo.setDirectWriteFallback(true);
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw EParvilonError(ErroDeGravacao(_APath, arquivo.errorString()));
    QString motivo;
    _AGerar([&](const QByteArray& _AParte) {
        if (motivo.isEmpty() && !EscreverTudo(arquivo, _AParte))
            motivo = arquivo.errorString();
    });
    if (!motivo.isEmpty()) {
        arquivo.cancelWriting();
        throw EParvilonError(ErroDeGravacao(_APath, motivo));
    }
    if (!arquivo.commit())
        throw EParvilonError(ErroDeGravacao(_APath, arquivo.errorString()));
}

void SubstituirArquivo(const QString& _APath, const QByteArray& _ABytes)
{
    SubstituirArquivoEmPartes(_APath, [&](const auto& _AEscrever) { _AEscrever(_ABytes); });
}

// Adds bytes at the end; on a failure the file is cut back to what it held.
void AcrescentarBytes(const QString& _APath, const QByteArray& _ABytes, qint64 _ATamanhoAnterior)
{
    QFile arquivo(_APath);
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        throw EParvilonError(ErroDeGravacao(_APath, arquivo.errorString()));
    if (!EscreverTudo(arquivo, _ABytes) || !arquivo.flush()) {
        const QString motivo = arquivo.errorString();
        arquivo.resize(_ATamanhoAnterior);
        throw EParvilonError(ErroDeGravacao(_APath, motivo));
    }
}

// Files in shared places (the action log, the screenshots) are written only by the path
// itself: a link as the file or as one of its folders below `_ABase` is refused, so nobody who
// can place a link there gets the launcher to write where the link points.
void RecusarLinks(const QString& _APath, const QString& _ABase)
{
    const QString base = QDir::cleanPath(QFileInfo(_ABase).absoluteFilePath());
    for (QString atual = QDir::cleanPath(QFileInfo(_APath).absoluteFilePath());
         atual != base && atual.startsWith(base) && atual.size() > base.size(); atual = QFileInfo(atual).path())
        if (os::isSymbolicLink(ParaOs(atual)))
            // The link is the reason, whatever the folder it points to would allow.
            throw EParvilonError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                                     .arg(_APath, DeOs(os::symbolicLinkRefusal())));
}

void AcrescentarBytesPrivado(const QString& _APath, const QByteArray& _ABytes, qint64 _ATamanhoAnterior)
{
    os::PrivateFileWriter arquivo(ParaOs(_APath), os::PrivateFileWriter::Mode::Append);
    if (!arquivo.isOpen())
        throw EParvilonError(ErroDeGravacao(_APath, DeOs(arquivo.error())));
    if (!arquivo.write(_ABytes.constData(), std::size_t(_ABytes.size()))) {
        const QString motivo = DeOs(arquivo.error());
        arquivo.resize(_ATamanhoAnterior);
        throw EParvilonError(ErroDeGravacao(_APath, motivo));
    }
    if (!arquivo.close())
        throw EParvilonError(ErroDeGravacao(_APath, DeOs(arquivo.error())));
}

// As SubstituirArquivoEmPartes: a temporary file of the owner's alone beside the old one, which
// takes the old one's place once whole; a link at the path would be replaced, never followed.
void SubstituirArquivoPrivadoEmPartes(const QString& _APath,
                                      const std::function<void(const std::function<void(const QByteArray&)>&)>& _AGerar)
{
    const QString temporario = _APath + QStringLiteral(".%1.tmp").arg(QDateTime::currentMSecsSinceEpoch(), 0, 36);
    os::PrivateFileWriter arquivo(ParaOs(temporario), os::PrivateFileWriter::Mode::CreateNew);
    if (!arquivo.isOpen())
        throw EParvilonError(ErroDeGravacao(_APath, DeOs(arquivo.error())));
    QString motivo;
    _AGerar([&](const QByteArray& _AParte) {
        if (motivo.isEmpty() && !arquivo.write(_AParte.constData(), std::size_t(_AParte.size())))
            motivo = DeOs(arquivo.error());
    });
    os::Text erro;
    if (motivo.isEmpty() && !arquivo.close())
        motivo = DeOs(arquivo.error());
    if (motivo.isEmpty() && !os::replaceFile(ParaOs(temporario), ParaOs(_APath), erro))
        motivo = DeOs(erro);
    if (!motivo.isEmpty()) {
        arquivo.close();
        QFile::remove(temporario);
        throw EParvilonError(ErroDeGravacao(_APath, motivo));
    }
}

// The text file rules of GravarArquivo; `_ABase` set: written privately, never through a link.
void GravarArquivoEm(const QString& _AConteudo, const QString& _APath, bool _AAppend, const QString& _ABase)
{
    const bool privado = !_ABase.isEmpty();
    if (privado)
        RecusarLinks(_APath, _ABase);
    auto substituir = [&](const std::function<void(const std::function<void(const QByteArray&)>&)>& _AGerar) {
        if (privado)
            SubstituirArquivoPrivadoEmPartes(_APath, _AGerar);
        else
            SubstituirArquivoEmPartes(_APath, _AGerar);
    };
    if (_AAppend && os::fileExists(ParaOs(_APath))) {
        // A view on the bytes read: for a long log a copy would cost as much as the read itself.
        const std::string brutos = LerBytesBrutos(_APath);
        const QByteArray atuais = QByteArray::fromRawData(brutos.data(), qsizetype(brutos.size()));
        if (TnArquivoTexto::EhCanonico(atuais)) {
            // The rewrite would give back these same bytes followed by the new line: add only it.
            const TnCodificacao codificacao = TnArquivoTexto::DetectarCodificacao(atuais);
            const QByteArray linha =
                TnArquivoTexto::CodificarSemMarca(_AConteudo + QStringLiteral("\r\n"), codificacao);
            if (privado)
                AcrescentarBytesPrivado(_APath, linha, atuais.size());
            else
                AcrescentarBytes(_APath, linha, atuais.size());
            return;
        }
        // Another form (LF line ends, a last line without a break): rewritten once, piece by
        // piece, into the form that later appends only add to.
        substituir([&](const auto& _AEscrever) {
            TnArquivoTexto::ReescreverEmPartes(atuais, _AConteudo + QStringLiteral("\r\n"), _AEscrever);
        });
        return;
    }
    const QByteArray bytes = TnArquivoTexto::Codificar(TnArquivoTexto::SepararLinhas(_AConteudo), TnCodificacao::Ansi);
    substituir([&](const auto& _AEscrever) { _AEscrever(bytes); });
}

QChar SeparadorDoFormato(const QString& _AFormato, QChar _APadrao)
{
    bool citado = false;
    for (QChar c : _AFormato) {
        if (c == u'\'')
            citado = !citado;
        else if (!citado && (c.isPunct() || c.isSymbol()))
            return c;
    }
    return _APadrao;
}

// The log is a plain file anyone may read: access tokens are masked where an address carries
// them, the chat login's path segment and a "token" query value, and nowhere else in the line.
QString OcultarTokens(QString _AMsg)
{
    const QString mascara = QStringLiteral("***");
    const QString token = TnParserParameters::GetValue(QStringLiteral("token"));
    if (!token.isEmpty()) {
        static const QRegularExpression antesDoToken(QStringLiteral("/ChatWidget/Login/|[?&]token="),
                                                     QRegularExpression::CaseInsensitiveOption);
        for (qsizetype pos = 0;;) {
            const QRegularExpressionMatch achado = antesDoToken.match(_AMsg, pos);
            if (!achado.hasMatch())
                break;
            pos = achado.capturedEnd();
            if (QStringView(_AMsg).mid(pos).startsWith(token)) {
                _AMsg.replace(pos, token.size(), mascara);
                pos += mascara.size();
            }
        }
    }
    // A generated token runs to the next query value.
    static const QRegularExpression tokenNaConsulta(QStringLiteral("([?&]token=)[^&]*"),
                                                    QRegularExpression::CaseInsensitiveOption);
    return _AMsg.replace(tokenNaConsulta, QStringLiteral("\\1***"));
}

QString DoisDigitos(int _AValor) { return QStringLiteral("%1").arg(_AValor, 2, 10, QChar(u'0')); }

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

QString TnParvilonUtils::EscolherPastaDados(const QString& _APastaPrograma)
{
    // A file actually made there is the only honest test: permissions alone miss read-only
    // mounts, and on Windows a protected folder can look writable.
    QTemporaryFile sonda(ComSeparador(_APastaPrograma) + QStringLiteral(".parvilon-XXXXXX"));
    if (sonda.open())
        return ComSeparador(_APastaPrograma);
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

QString TnParvilonUtils::MensagemFalhaGravacao(const QString& _APath, const QString& _AMotivo)
{
    const QString pasta = QDir::toNativeSeparators(QFileInfo(_APath).absolutePath());
    const QString motivoPasta = MotivoPastaSemGravacao(pasta);
    if (!motivoPasta.isEmpty())
        return QStringLiteral("Não foi possível gravar o arquivo \"%1\": não é possível gravar na pasta \"%2\": %3")
            .arg(_APath, pasta, motivoPasta);
    return QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(_APath, _AMotivo);
}

QString TnParvilonUtils::PegarDirTemp()
{
    return QStringLiteral("temp");
}

QString TnParvilonUtils::PegarCriarPastaTemp()
{
    const QString pasta = PegarPastaDados() + QStringLiteral("temp") + Separador();
    if (!os::directoryExists(ParaOs(pasta)))
        os::createDirectory(ParaOs(pasta));
    return pasta;
}

QString TnParvilonUtils::PegarCriarDiretorioPrivado(const QString& _ADir)
{
    QString resultado = PegarPastaDados();
    bool ligado = false;
    QString relativo = _ADir;
    relativo.replace(u'/', u'\\');
    for (const QString& segmento : StrToStrArray(relativo, u'\\')) {
        if (nParvilonTexto::TrimBrancos(segmento).isEmpty())
            continue;
        resultado += Separador() + segmento;
        // A link on the way is left alone and nothing is made through it: the write into it is
        // refused, naming the file.
        if (!ligado && os::isSymbolicLink(ParaOs(resultado)))
            ligado = true;
        if (!ligado)
            os::createPrivateDirectory(ParaOs(resultado));
    }
    return resultado + Separador();
}

QString TnParvilonUtils::PegarCriarDiretorio(const QString& _ADir)
{
    QString resultado = PegarPastaDados();
    QString relativo = _ADir;
    relativo.replace(u'/', u'\\');
    for (const QString& segmento : StrToStrArray(relativo, u'\\')) {
        if (nParvilonTexto::TrimBrancos(segmento).isEmpty())
            continue;
        resultado += Separador() + segmento;
        if (!os::directoryExists(ParaOs(resultado)))
            os::createDirectory(ParaOs(resultado));
    }
    return resultado + Separador();
}

void TnParvilonUtils::GravarArquivo(const QString& _AConteudo, const QString& _APath, bool _AAppend)
{
    GravarArquivoEm(_AConteudo, _APath, _AAppend, QString());
}

void TnParvilonUtils::GravarBytesPrivado(const QByteArray& _ABytes, const QString& _APath, const QString& _ABase)
{
    RecusarLinks(_APath, _ABase);
    os::PrivateFileWriter arquivo(ParaOs(_APath), os::PrivateFileWriter::Mode::Truncate);
    if (!arquivo.isOpen())
        throw EParvilonError(MensagemFalhaGravacao(_APath, DeOs(arquivo.error())));
    // What was written of a file that failed is no file and goes.
    if (!arquivo.write(_ABytes.constData(), std::size_t(_ABytes.size())) || !arquivo.close()) {
        const QString motivo = DeOs(arquivo.error());
        arquivo.close();
        QFile::remove(_APath);
        throw EParvilonError(MensagemFalhaGravacao(_APath, motivo));
    }
}

void TnParvilonUtils::GravarArquivoSemPerda(const QString& _AConteudo, const QString& _APath)
{
    const bool cabeEmAnsi = os::fromAnsi(os::toAnsi(ParaOs(_AConteudo))) == ParaOs(_AConteudo);
    SubstituirArquivo(_APath, TnArquivoTexto::Codificar(TnArquivoTexto::SepararLinhas(_AConteudo),
                                                        cabeEmAnsi ? TnCodificacao::Ansi : TnCodificacao::Utf8));
}

QString TnParvilonUtils::PegarConteudoArquivo(const QString& _ANomeArquivo)
{
    QString texto;
    for (const QString& linha : TnArquivoTexto::Decodificar(LerBytes(_ANomeArquivo)).Linhas)
        texto += linha + QStringLiteral("\r\n");
    return texto;
}

void TnParvilonUtils::DeleteFolder(const QString& FolderName, quintptr /*_AHandle*/)
{
    os::deleteTreeSilently(ParaOs(FolderName));
}

void TnParvilonUtils::LogarAcoesParvilon(const QString& _AMsg)
{
    LogarAcoesParvilon(_AMsg, QDateTime::currentDateTime(), QLocale::system());
}

void TnParvilonUtils::LogarAcoesParvilon(const QString& _AMsg, const QDateTime& _AAgora, const QLocale& _ALocal)
{
    if (!os::fileExists(ParaOs(ProgramFolder() + QStringLiteral("logar_Parvilon"))))
        return;
    const QChar barra = SeparadorDoFormato(_ALocal.dateFormat(QLocale::ShortFormat), u'/');
    const QChar doisPontos = SeparadorDoFormato(_ALocal.timeFormat(QLocale::ShortFormat), u':');
    const QDate data = _AAgora.date();
    const QTime hora = _AAgora.time();
    const QString linha = DoisDigitos(data.day()) + barra + DoisDigitos(data.month()) + barra
        + QStringLiteral("%1").arg(data.year(), 4, 10, QChar(u'0')) + u' ' + DoisDigitos(hora.hour())
        + doisPontos + DoisDigitos(hora.minute()) + doisPontos + DoisDigitos(hora.second())
        + QStringLiteral(" - ") + OcultarTokens(_AMsg);
    // Under the current folder, which may be anyone's: never through a link, the user's alone.
    GravarArquivoEm(linha, PegarDirTemp() + Separador() + QStringLiteral("ParvilonLog.txt"), true, QDir::currentPath());
}
