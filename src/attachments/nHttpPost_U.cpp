#include "nAnexos_U.h"
#include "nParvilonClasses_U.h"
#include "nProxyUpload_U.h"
#include "nThreadHttpPost_U.h"
#include "nTextoOs_U.h"
#include "os.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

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
    qint64 Limite = 0;
    bool Excedeu = false;
};

// The file as it was when the post began: exactly that many bytes, read to the end, or the post
// is given up with the reason. It is read denying other writers, so on Windows nobody rewrites
// it while it travels.
struct TnArquivoEnviado {
    QString Nome;
    os::FileDenyingWriters Arquivo;
    qint64 Tamanho = 0;
    qint64 Posicao = 0;
    QString Falha;

    // ANome: the path as the messages show it.
    TnArquivoEnviado(const os::Text& APath, const QString& ANome)
        : Nome(ANome)
        , Arquivo(APath)
    {
    }

    QString ErroDoSistema() const { return nTextoOs::DeOs(Arquivo.error()); }
    size_t Desistir(const QString& AMotivo)
    {
        Falha = AMotivo;
        return CURL_READFUNC_ABORT;
    }
    size_t Ler(char* ADestino, size_t APedido)
    {
        const qint64 restante = Tamanho - Posicao;
        const qint64 pedido = qMin(restante, static_cast<qint64>(APedido));
        const qint64 lidos = pedido > 0 ? Arquivo.read(ADestino, static_cast<size_t>(pedido)) : 0;
        if (lidos < 0)
            return Desistir(
                QStringLiteral("Não foi possível ler o arquivo \"%1\" até o fim: %2").arg(Nome, ErroDoSistema()));
        if (lidos == 0 && restante > 0)
            return Desistir(MudouDeTamanho());
        Posicao += lidos;
        // At the announced end the file must end too: bytes beyond it mean it grew meanwhile.
        char seguinte;
        if (lidos == restante && Arquivo.read(&seguinte, 1) > 0)
            return Desistir(MudouDeTamanho());
        return static_cast<size_t>(lidos);
    }
    bool Posicionar(qint64 APosicao)
    {
        if (!Arquivo.seek(APosicao))
            return false;
        Posicao = APosicao;
        return true;
    }
    QString MudouDeTamanho() const
    {
        return QStringLiteral("O arquivo \"%1\" mudou de tamanho durante o envio.").arg(Nome);
    }
};

size_t LerArquivo(char* ADestino, size_t ATamanho, size_t AQuantidade, void* AArquivo)
{
    return static_cast<TnArquivoEnviado*>(AArquivo)->Ler(ADestino, ATamanho * AQuantidade);
}

int PosicionarArquivo(void* AArquivo, curl_off_t APosicao, int AOrigem)
{
    auto* arquivo = static_cast<TnArquivoEnviado*>(AArquivo);
    if (AOrigem != SEEK_SET)
        return CURL_SEEKFUNC_CANTSEEK;
    return arquivo->Posicionar(static_cast<qint64>(APosicao)) ? CURL_SEEKFUNC_OK : CURL_SEEKFUNC_FAIL;
}

size_t GuardarCorpo(char* ADados, size_t ATamanho, size_t AQuantidade, void* AResposta)
{
    auto* resposta = static_cast<TnResposta*>(AResposta);
    const size_t tamanho = ATamanho * AQuantidade;
    if (resposta->Corpo.size() + static_cast<qint64>(tamanho) > resposta->Limite) {
        resposta->Excedeu = true;
        return 0;
    }
    resposta->Corpo.append(ADados, static_cast<qsizetype>(tamanho));
    return tamanho;
}

// Keeps the latest status line: an interim "100 Continue", a proxy's answer to CONNECT or a
// redirect's answer comes first.
size_t GuardarCabecalho(char* ADados, size_t ATamanho, size_t AQuantidade, void* AResposta)
{
    const QByteArray linha(ADados, static_cast<qsizetype>(ATamanho * AQuantidade));
    if (linha.startsWith("HTTP/"))
        static_cast<TnResposta*>(AResposta)->LinhaStatus = linha.trimmed();
    return ATamanho * AQuantidade;
}

int AcompanharEnvio(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return TThreadHttpPost::CancelamentoPedido() ? 1 : 0;
}

void Verificar(CURLcode ACodigo, const char* ADetalhe)
{
    if (ACodigo == CURLE_OK)
        return;
    const QString detalhe = QString::fromUtf8(ADetalhe);
    throw EParvilonError(detalhe.isEmpty() ? QString::fromUtf8(curl_easy_strerror(ACodigo)) : detalhe);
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

std::mutex GMutexLimites;
TnAnexos::TnLimitesUpload GLimites;

} // namespace

TnAnexos::TnLimitesUpload TnAnexos::LimitesUpload()
{
    std::lock_guard trava(GMutexLimites);
    return GLimites;
}

void TnAnexos::SetLimitesUploadParaTestes(const TnLimitesUpload& ALimites)
{
    std::lock_guard trava(GMutexLimites);
    GLimites = ALimites;
}

QString TnParvilonUtils::SendPostData(const QString& AUrl, const QString& APath)
{
    // Through the OS layer, never QFileInfo: a name that is not valid UTF-8 reaches the system as
    // its own bytes, and the messages and the service get its readable form.
    const os::Text caminho = nTextoOs::ParaOs(APath);
    const QString legivel = nTextoOs::DeOs(os::readableName(caminho));
    // Only a regular file has a size to announce; opening a pipe would wait for its writer.
    if (os::pathExists(caminho) && !os::fileExists(caminho))
        throw EParvilonError(
            QStringLiteral("Não foi possível abrir o arquivo \"%1\": não é um arquivo comum.").arg(legivel));
    TnArquivoEnviado arquivo(caminho, legivel);
    arquivo.Tamanho = arquivo.Arquivo.isOpen() ? arquivo.Arquivo.size() : -1;
    if (arquivo.Tamanho < 0)
        throw EParvilonError(
            QStringLiteral("Não foi possível abrir o arquivo \"%1\": %2").arg(legivel, arquivo.ErroDoSistema()));

    static const CURLcode iniciado = curl_global_init(CURL_GLOBAL_DEFAULT);
    Verificar(iniciado, "");
    TnClienteHttp cliente;
    cliente.Handle = curl_easy_init();
    if (!cliente.Handle)
        throw EParvilonError(QStringLiteral("Não foi possível iniciar o cliente HTTP."));
    CURL* h = cliente.Handle;
    char detalhe[CURL_ERROR_SIZE] = {};
    const TnAnexos::TnLimitesUpload limites = TnAnexos::LimitesUpload();
    TnResposta resposta;
    resposta.Limite = limites.RespostaMaxBytes;

    cliente.Corpo = curl_mime_init(h);
    curl_mimepart* parte = curl_mime_addpart(cliente.Corpo);
    const qsizetype corte = std::max(legivel.lastIndexOf(QLatin1Char('/')), legivel.lastIndexOf(os::nativeSeparator()));
    const QByteArray nome = legivel.mid(corte + 1).toUtf8();
    Verificar(curl_mime_name(parte, "File1"), detalhe);
    Verificar(curl_mime_filename(parte, nome.constData()), detalhe);
    Verificar(curl_mime_type(parte, "application/octet-stream"), detalhe);
    Verificar(curl_mime_data_cb(parte, static_cast<curl_off_t>(arquivo.Tamanho), LerArquivo, PosicionarArquivo, nullptr,
                                &arquivo),
              detalhe);

    // No "Expect: 100-continue": the body follows the headers at once.
    cliente.Cabecalhos = curl_slist_append(nullptr, "Expect:");

    const QByteArray url = AUrl.toUtf8();
    const TnProxyUpload proxy = TnProxyUpload::Para(AUrl);
    const QByteArray proxyEndereco = proxy.Endereco.toUtf8();
    const QByteArray proxyUsuario = proxy.Usuario.toUtf8();
    const QByteArray proxySenha = proxy.Senha.toUtf8();
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, detalhe);
    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    curl_easy_setopt(h, CURLOPT_MIMEPOST, cliente.Corpo);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, cliente.Cabecalhos);
    curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    // Empty: direct, whatever libcurl's own reading of the environment would say.
    curl_easy_setopt(h, CURLOPT_PROXY, proxyEndereco.constData());
    if (!proxy.Usuario.isEmpty()) {
        curl_easy_setopt(h, CURLOPT_PROXYUSERNAME, proxyUsuario.constData());
        curl_easy_setopt(h, CURLOPT_PROXYPASSWORD, proxySenha.constData());
        curl_easy_setopt(h, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_ANY));
    }
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    // Windows keeps its trusted roots in the system store, not in a bundle file.
    curl_easy_setopt(h, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_NATIVE_CA));
    if (const char* ca = PegarCaBundle())
        curl_easy_setopt(h, CURLOPT_CAINFO, ca);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limites.ConexaoMs));
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limites.SemProgressoS));
    // Name resolution runs on libcurl's own thread, so a cancelled post ends without waiting
    // for it, and no signal interrupts the process.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
#if LIBCURL_VERSION_NUM >= 0x075700
    curl_easy_setopt(h, CURLOPT_QUICK_EXIT, 1L);
#endif
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, GuardarCorpo);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &resposta);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, GuardarCabecalho);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &resposta);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, AcompanharEnvio);

    const CURLcode codigo = curl_easy_perform(h);
    if (!arquivo.Falha.isEmpty())
        throw EParvilonError(arquivo.Falha);
    if (resposta.Excedeu)
        throw EParvilonError(QStringLiteral("A resposta do serviço passa do limite de %1 bytes.").arg(resposta.Limite));
    Verificar(codigo, detalhe);

    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status > 299)
        throw EParvilonError(resposta.LinhaStatus.isEmpty() ? QStringLiteral("HTTP %1").arg(status)
                                                            : QString::fromLatin1(resposta.LinhaStatus));
    // The answer's own bytes, as UTF-8: the service writes its JSON so, whatever the system's
    // code page.
    return QString::fromUtf8(resposta.Corpo);
}
