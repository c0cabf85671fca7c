#include "nParametrosVNC_U.h"

#include "nParvilonClasses_U.h"
#include "nParvilonTexto_U.h"

std::optional<TnParametrosVNC> TnParametrosVNC::Ler(const QString& AParameters)
{
    TnParametrosVNC lidos;
    for (const QString& pedaco : TnParvilonUtils::StrToStrArray(AParameters, u';')) {
        const QStringList par = TnParvilonUtils::StrToStrArray(pedaco, u'=');
        if (par.size() != 2)
            continue;
        if (!EhValorSeguro(par.at(1)))
            return std::nullopt;
        lidos.FPares.append({par.at(0), par.at(1)});
    }
    return lidos;
}

bool TnParametrosVNC::EhValorSeguro(const QString& AValor)
{
    // A leading "-" would reach the helper as an option of its own; no host name or address with
    // a port is longer than this.
    if (AValor.startsWith(u'-') || AValor.size() > 255)
        return false;
    for (QChar c : AValor) {
        const char16_t u = c.unicode();
        const bool letraOuDigito = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
        if (!letraOuDigito && !QStringView(u".-_:[]").contains(c))
            return false;
    }
    return true;
}

QString TnParametrosVNC::Valor(const QString& AChave) const
{
    const QString chave = nParvilonTexto::AsciiMaiusculas(nParvilonTexto::TrimBrancos(AChave));
    for (const auto& [nome, valor] : FPares)
        if (nParvilonTexto::AsciiMaiusculas(nParvilonTexto::TrimBrancos(nome)) == chave)
            return valor;
    return QString();
}

QString TnParametrosVNC::SubstituirParametros(const QString& AComando) const
{
    QString comando = AComando;
    for (const auto& [chave, valor] : FPares) {
        const QString token = u'{' + chave + u'}';
        const qsizetype pos = comando.indexOf(token);
        if (pos >= 0)
            comando.replace(pos, token.size(), valor);
    }
    return comando;
}

QString TnParametrosVNC::EnderecoComPortaVNC(const QString& AEndereco)
{
    qsizetype inicio = 0;
    if (AEndereco.startsWith(u'[')) {
        const qsizetype fecha = AEndereco.indexOf(u']');
        if (fecha > 0)
            inicio = fecha + 1;
    }
    QString endereco = AEndereco;
    const qsizetype pos = endereco.indexOf(u':', inicio);
    if (pos >= 0)
        endereco.insert(pos, u':');
    return endereco;
}
