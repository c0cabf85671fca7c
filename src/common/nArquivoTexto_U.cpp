#include "nArquivoTexto_U.h"

#include "nTextoOs_U.h"
#include "os.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

const QByteArray MarcaUtf8("\xEF\xBB\xBF", 3);
const QByteArray MarcaUtf16LE("\xFF\xFE", 2);
const QByteArray MarcaUtf16BE("\xFE\xFF", 2);

const QByteArray& Marca(TnCodificacao ACodificacao)
{
    static const QByteArray nenhuma;
    switch (ACodificacao) {
    case TnCodificacao::Utf8: return MarcaUtf8;
    case TnCodificacao::Utf16LE: return MarcaUtf16LE;
    case TnCodificacao::Utf16BE: return MarcaUtf16BE;
    case TnCodificacao::Ansi: break;
    }
    return nenhuma;
}

QString DecodificarUtf16(const char* ADados, qsizetype ATamanho, bool ABigEndian)
{
    QString texto;
    texto.reserve(ATamanho / 2 + 1);
    for (qsizetype i = 0; i + 1 < ATamanho; i += 2) {
        const auto a = static_cast<unsigned char>(ADados[i]);
        const auto b = static_cast<unsigned char>(ADados[i + 1]);
        texto += QChar(ABigEndian ? char16_t((a << 8) | b) : char16_t((b << 8) | a));
    }
    if (ATamanho % 2 != 0)
        texto += QChar::ReplacementCharacter;
    return texto;
}

QByteArray CodificarUtf16(const QString& AText, bool ABigEndian)
{
    QByteArray bytes;
    bytes.reserve(AText.size() * 2);
    for (QChar c : AText) {
        const auto alto = static_cast<char>(c.unicode() >> 8);
        const auto baixo = static_cast<char>(c.unicode() & 0xFF);
        bytes += ABigEndian ? alto : baixo;
        bytes += ABigEndian ? baixo : alto;
    }
    return bytes;
}

const std::array<bool, 256>& BytesQueVoltamIguais()
{
    static const std::array<bool, 256> tabela = [] {
        std::array<bool, 256> t{};
        for (int b = 0; b < 256; ++b) {
            const std::string byte(1, static_cast<char>(b));
            t[b] = os::toAnsi(os::fromAnsi(byte)) == byte;
        }
        return t;
    }();
    return tabela;
}

// In a single-byte ANSI code page where ASCII comes back unchanged, the canonical test can run
// over the bytes without decoding them.
bool AnsiDeUmByte()
{
    static const bool deUmByte = [] {
        const unsigned pagina = os::ansiCodePage();
        const auto& voltam = BytesQueVoltamIguais();
        return (pagina == 874 || (pagina >= 1250 && pagina <= 1258))
            && std::all_of(voltam.begin(), voltam.begin() + 0x80, [](bool v) { return v; });
    }();
    return deUmByte;
}

// Line ends are all CR LF when a byte is a CR exactly where the next one is a LF, the first is
// no LF and the last is one. The blocks of fixed size let the compiler test many bytes at once;
// only a block holding a byte above 0x7F is looked up in the code page's table.
bool EhCanonicoAnsiDeUmByte(const QByteArray& ABytes)
{
    const auto& voltam = BytesQueVoltamIguais();
    const auto* d = reinterpret_cast<const unsigned char*>(ABytes.constData());
    const qsizetype n = ABytes.size();
    if (n == 0)
        return true;
    if (d[0] == '\n' || d[n - 1] != '\n')
        return false;
    auto voltamTodos = [&](qsizetype AInicio, qsizetype AFim) {
        for (qsizetype k = AInicio; k < AFim; ++k)
            if (!voltam[d[k]])
                return false;
        return true;
    };
    constexpr qsizetype CBloco = 64;
    qsizetype i = 0;
    for (; i + CBloco + 1 <= n; i += CBloco) {
        unsigned char marcas = 0;
        for (qsizetype k = 0; k < CBloco; ++k) {
            const unsigned char a = d[i + k];
            marcas |= static_cast<unsigned char>(((a == '\r') ^ (d[i + k + 1] == '\n')) | (a & 0x80));
        }
        if ((marcas & 1) || ((marcas & 0x80) && !voltamTodos(i, i + CBloco)))
            return false;
    }
    for (qsizetype k = i; k + 1 < n; ++k)
        if ((d[k] == '\r') != (d[k + 1] == '\n'))
            return false;
    return voltamTodos(i, n);
}

qsizetype GTamanhoParte = 1 << 20;

// Where the piece that starts at `AInicio` ends: just after the last line feed within the
// piece's size (a whole code unit of it in UTF-16), or after the first one beyond when there is
// none, or at the end.
qsizetype FimDaParte(const QByteArray& ABytes, qsizetype AInicio, TnCodificacao ACodificacao)
{
    const qsizetype n = ABytes.size();
    const qsizetype limite = std::min(n, AInicio + std::max<qsizetype>(GTamanhoParte, 2));
    const bool utf16 = ACodificacao == TnCodificacao::Utf16LE || ACodificacao == TnCodificacao::Utf16BE;
    const int passo = utf16 ? 2 : 1;
    const int deslocamento = ACodificacao == TnCodificacao::Utf16BE ? 1 : 0;
    auto ehLf = [&](qsizetype i) {
        if (!utf16)
            return ABytes[i] == '\n';
        if (i + 1 >= n)
            return false;
        return ABytes[i + deslocamento] == '\n' && ABytes[i + 1 - deslocamento] == '\0';
    };
    if (limite == n)
        return n;
    for (qsizetype i = limite - passo - ((limite - AInicio) % passo); i >= AInicio; i -= passo)
        if (ehLf(i))
            return i + passo;
    for (qsizetype i = limite - ((limite - AInicio) % passo); i + passo <= n; i += passo)
        if (ehLf(i))
            return i + passo;
    return n;
}

} // namespace

void TnArquivoTexto::SetTamanhoParteParaTestes(qsizetype ATamanho) { GTamanhoParte = ATamanho; }

void TnArquivoTexto::ReescreverEmPartes(const QByteArray& ABytes, const QString& ACauda,
                                        const std::function<void(const QByteArray&)>& AEscrever)
{
    const TnCodificacao codificacao = DetectarCodificacao(ABytes);
    const QByteArray& marca = Marca(codificacao);
    if (!marca.isEmpty())
        AEscrever(marca);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    for (qsizetype inicio = marca.size(); inicio < ABytes.size();) {
        const qsizetype fim = FimDaParte(ABytes, inicio, codificacao);
        const char* dados = ABytes.constData() + inicio;
        const qsizetype tamanho = fim - inicio;
        QString texto;
        switch (codificacao) {
        case TnCodificacao::Ansi: texto = nTextoOs::DeOs(os::fromAnsi(std::string_view(dados, size_t(tamanho)))); break;
        case TnCodificacao::Utf8: texto = utf8(QByteArrayView(dados, tamanho)); break;
        case TnCodificacao::Utf16LE: texto = DecodificarUtf16(dados, tamanho, false); break;
        case TnCodificacao::Utf16BE: texto = DecodificarUtf16(dados, tamanho, true); break;
        }
        QString normalizado;
        normalizado.reserve(texto.size() + texto.size() / 16 + 2);
        for (const QString& linha : SepararLinhas(texto))
            normalizado += linha + QStringLiteral("\r\n");
        texto.clear();
        AEscrever(CodificarSemMarca(normalizado, codificacao));
        inicio = fim;
    }
    AEscrever(CodificarSemMarca(ACauda, codificacao));
}

TnCodificacao TnArquivoTexto::DetectarCodificacao(const QByteArray& ABytes)
{
    if (ABytes.startsWith(MarcaUtf8))
        return TnCodificacao::Utf8;
    if (ABytes.startsWith(MarcaUtf16LE))
        return TnCodificacao::Utf16LE;
    if (ABytes.startsWith(MarcaUtf16BE))
        return TnCodificacao::Utf16BE;
    return TnCodificacao::Ansi;
}

QStringList TnArquivoTexto::SepararLinhas(const QString& AText)
{
    QStringList linhas;
    const qsizetype n = AText.size();
    qsizetype inicio = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = AText[i];
        if (c != u'\r' && c != u'\n')
            continue;
        linhas.append(AText.mid(inicio, i - inicio));
        if (c == u'\r' && i + 1 < n && AText[i + 1] == u'\n')
            ++i;
        inicio = i + 1;
    }
    if (inicio < n)
        linhas.append(AText.mid(inicio));
    return linhas;
}

TnTextoLido TnArquivoTexto::Decodificar(const QByteArray& ABytes)
{
    TnTextoLido lido;
    lido.Codificacao = DetectarCodificacao(ABytes);
    const qsizetype marca = Marca(lido.Codificacao).size();
    const char* dados = ABytes.constData() + marca;
    const qsizetype tamanho = ABytes.size() - marca;
    QString texto;
    switch (lido.Codificacao) {
    case TnCodificacao::Ansi: texto = nTextoOs::DeOs(os::fromAnsi(std::string_view(dados, size_t(tamanho)))); break;
    case TnCodificacao::Utf8: {
        // The mark is already skipped: a second one is text (fromUtf8 would drop it).
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        texto = utf8(QByteArrayView(dados, tamanho));
        break;
    }
    case TnCodificacao::Utf16LE: texto = DecodificarUtf16(dados, tamanho, false); break;
    case TnCodificacao::Utf16BE: texto = DecodificarUtf16(dados, tamanho, true); break;
    }
    lido.Linhas = SepararLinhas(texto);
    return lido;
}

QByteArray TnArquivoTexto::CodificarSemMarca(const QString& AText, TnCodificacao ACodificacao)
{
    switch (ACodificacao) {
    case TnCodificacao::Utf8: return AText.toUtf8();
    case TnCodificacao::Utf16LE: return CodificarUtf16(AText, false);
    case TnCodificacao::Utf16BE: return CodificarUtf16(AText, true);
    case TnCodificacao::Ansi: break;
    }
    const std::string ansi = os::toAnsi(nTextoOs::ParaOs(AText));
    return QByteArray(ansi.data(), qsizetype(ansi.size()));
}

QByteArray TnArquivoTexto::Codificar(const QStringList& ALinhas, TnCodificacao ACodificacao)
{
    QString texto;
    for (const QString& linha : ALinhas)
        texto += linha + QStringLiteral("\r\n");
    return Marca(ACodificacao) + CodificarSemMarca(texto, ACodificacao);
}

bool TnArquivoTexto::EhCanonico(const QByteArray& ABytes)
{
    if (DetectarCodificacao(ABytes) == TnCodificacao::Ansi && AnsiDeUmByte())
        return EhCanonicoAnsiDeUmByte(ABytes);
    const TnTextoLido lido = Decodificar(ABytes);
    return Codificar(lido.Linhas, lido.Codificacao) == ABytes;
}
