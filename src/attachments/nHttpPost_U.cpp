#include "nAnexos_U.h"
#include "nParvilonClasses_U.h"
#include "nThreadHttpPost_U.h"

#include "os.h"

#include <QFile>
#include <QFileInfo>

#include <cstdlib>

#include <curl/curl.h>

namespace {

// One client per post, released in the order libcurl asks for: the handle before its body.
struct TnClienteHttp {
    CURL* Handle = nullptr;
    curl_mime* Corpo = nullptr;
    curl_slist* Cabecalhos = nullptr;

    TnClienteHttp() = default;
    TnClienteHttp(const TnClienteHttp&) = delete;
    TnClienteHttp& operator=(const TnClienteHttp&) = delete;
    ~TnClienteHttp()
    {
        curl_easy_cleanup(Handle);
        curl_mime_free(Corpo);
        curl_slist_free_all(Cabecalhos);
    }
};

struct TnResposta {
    QByteArray Corpo;
    QByteArray LinhaStatus;
};

size_t LerArquivo(char* _ADestino, size_t _ATamanho, size_t _AQuantidade, void* _AArquivo)
{
    const qint64 lidos = static_cast<QFile*>(_AArquivo)->read(_ADestino, static_cast<qint64>(_ATamanho * _AQuantidade));
    return lidos < 0 ? CURL_READFUNC_ABORT : static_cast<size_t>(lidos);
}

int PosicionarArquivo(void* _AArquivo, curl_off_t _APosicao, int _AOrigem)
{
    auto* arquivo = static_cast<QFile*>(_AArquivo);
    if (_AOrigem != SEEK_SET)
        return CURL_SEEKFUNC_CANTSEEK;
    return arquivo->seek(static_cast<qint64>(_APosicao)) ? CURL_SEEKFUNC_OK : CURL_SEEKFUNC_FAIL;
}

size_t GuardarCorpo(char* _ADados, size_t _ATamanho, size_t _AQuantidade, void* _AResposta)
{
    static_cast<TnResposta*>(_AResposta)->Corpo.append(_ADados, static_cast<qsizetype>(_ATamanho * _AQuantidade));
    return _ATamanho * _AQuantidade;
}

// Keeps the latest status line: an interim "100 Continue" or a redirect's answer comes first.
size_t GuardarCabecalho(char* _ADados, size_t _ATamanho, size_t _AQuantidade, void* _AResposta)
{
    const QByteArray linha(_ADados, static_cast<qsizetype>(_ATamanho * _AQuantidade));
    if (linha.startsWith("HTTP/"))
        static_cast<TnResposta*>(_AResposta)->LinhaStatus = linha.trimmed();
    return _ATamanho * _AQuantidade;
}

int AcompanharEnvio(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return TThreadHttpPost::CancelamentoPedido() ? 1 : 0;
}

void Verificar(CURLcode _ACodigo, const char* _ADetalhe)
{
    if (_ACodigo == CURLE_OK)
        return;
    const QString detalhe = QString::fromUtf8(_ADetalhe);
    throw EParvilonError(detalhe.isEmpty() ? QString::fromUtf8(curl_easy_strerror(_ACodigo)) : detalhe);
}

// The trust store the curl tool would use: the standard variables name a CA bundle in place of
// the built-in one (corporate TLS inspection, private services).
const char* PegarCaBundle()
{
    for (const char* variavel : {"CURL_CA_BUNDLE", "SSL_CERT_FILE"}) {
        const char* valor = std::getenv(variavel);
        if (valor && *valor)
            return valor;
    }
    return nullptr;
}

} // namespace

QString TnParvilonUtils::SendPostData(const QString& _AUrl, const QString& _APath)
{
    QFile arquivo(_APath);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw EParvilonError(QStringLiteral("Não foi possível abrir o arquivo \"%1\": %2")
                                 .arg(_APath, arquivo.errorString()));

    static const CURLcode iniciado = curl_global_init(CURL_GLOBAL_DEFAULT);
    Verificar(iniciado, "");
    TnClienteHttp cliente;
    cliente.Handle = curl_easy_init();
    if (!cliente.Handle)
        throw EParvilonError(QStringLiteral("Não foi possível iniciar o cliente HTTP."));
    CURL* h = cliente.Handle;
    char detalhe[CURL_ERROR_SIZE] = {};
    TnResposta resposta;

    cliente.Corpo = curl_mime_init(h);
    curl_mimepart* parte = curl_mime_addpart(cliente.Corpo);
    const QByteArray nome = QFileInfo(_APath).fileName().toUtf8();
    Verificar(curl_mime_name(parte, "File1"), detalhe);
    Verificar(curl_mime_filename(parte, nome.constData()), detalhe);
    Verificar(curl_mime_type(parte, "application/octet-stream"), detalhe);
    Verificar(curl_mime_data_cb(parte, static_cast<curl_off_t>(arquivo.size()), LerArquivo,
                                PosicionarArquivo, nullptr, &arquivo),
              detalhe);

    // No "Expect: 100-continue": the body follows the headers at once.
    cliente.Cabecalhos = curl_slist_append(nullptr, "Expect:");

    const QByteArray url = _AUrl.toUtf8();
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, detalhe);
    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    curl_easy_setopt(h, CURLOPT_MIMEPOST, cliente.Corpo);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, cliente.Cabecalhos);
    curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(h, CURLOPT_PROXY, "");
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    // Windows keeps its trusted roots in the system store, not in a bundle file.
    curl_easy_setopt(h, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_NATIVE_CA));
    if (const char* ca = PegarCaBundle())
        curl_easy_setopt(h, CURLOPT_CAINFO, ca);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, GuardarCorpo);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &resposta);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, GuardarCabecalho);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &resposta);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, AcompanharEnvio);

    Verificar(curl_easy_perform(h), detalhe);

    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status > 299)
        throw EParvilonError(resposta.LinhaStatus.isEmpty() ? QStringLiteral("HTTP %1").arg(status)
                                                            : QString::fromLatin1(resposta.LinhaStatus));
    return QString::fromStdU16String(os::fromAnsi(std::string_view(resposta.Corpo.constData(),
                                                                   static_cast<std::size_t>(resposta.Corpo.size()))));
}
