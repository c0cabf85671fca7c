// The VNC parameter text and the attendant's address from the page: the reader, the safe set,
// the colon rule and the filling of command lines.

#include "fuzz_support.h"
#include "nParametrosVNC_U.h"
#include "nParvilonClasses_U.h"

namespace {

// What may appear in a filled command line: the template's own characters and the safe set.
bool SoSeguroOuDoModelo(const QString& ATexto, const QString& AModelo)
{
    for (QChar c : ATexto)
        if (!AModelo.contains(c) && !TnParametrosVNC::EhValorSeguro(QString(c)))
            return false;
    return true;
}

void Verificar(const QString& AParameters)
{
    const std::optional<TnParametrosVNC> lidos = TnParametrosVNC::Ler(AParameters);
    if (!lidos)
        return;
    const QString ip = lidos->Valor(QStringLiteral("ip"));
    // The value used is the one the common lookup finds, and it passed the safe set.
    FUZZ_ASSERT(ip == TnParvilonUtils::GetValorParametro(QStringLiteral("ip"), AParameters));
    FUZZ_ASSERT(ip.isEmpty() || TnParametrosVNC::EhValorSeguro(ip));

    const QString modelo = QStringLiteral("tvnserver.exe -controlservice -connect {ip} {x}");
    FUZZ_ASSERT(SoSeguroOuDoModelo(lidos->SubstituirParametros(modelo), modelo));

    // The colon rule inserts one colon or none, never inside the brackets of an IPv6 address,
    // and only where the address has a colon to double.
    const QString vnc = TnParametrosVNC::EnderecoComPortaVNC(ip);
    const qsizetype fecha = ip.startsWith(u'[') ? ip.indexOf(u']') : -1;
    const qsizetype dobrado = ip.indexOf(u':', fecha > 0 ? fecha : 0);
    if (dobrado < 0) {
        FUZZ_ASSERT(vnc == ip);
    } else {
        FUZZ_ASSERT(vnc.size() == ip.size() + 1 && vnc.at(dobrado) == u':' && vnc.at(dobrado + 1) == u':');
        FUZZ_ASSERT(QString(vnc).remove(dobrado, 1) == ip);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString entrada = TextoDosBytes(data, size);
    // As a whole parameter text, and as the address field a page sends.
    Verificar(entrada);
    Verificar(QStringLiteral("ip=") + entrada);
    return 0;
}
