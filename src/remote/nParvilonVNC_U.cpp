#include "nParvilonRemoteConnection_U.h"

#include "os.h"

#include <QGuiApplication>
#include <QMessageBox>

namespace {

// Pairs of a parameter text that count: pieces split at ";" that give exactly a key and a value.
template <typename F> void ParaCadaPar(const QString& _AParameters, F&& _AFazer)
{
    for (const QString& pedaco : TnParvilonUtils::StrToStrArray(_AParameters, u';')) {
        const QStringList par = TnParvilonUtils::StrToStrArray(pedaco, u'=');
        if (par.size() == 2)
            _AFazer(par.at(0), par.at(1));
    }
}

QString PastaDoLauncher() { return QString::fromStdU16String(os::executableDir()); }

} // namespace

bool TnParvilonVNC::EhValorSeguro(const QString& _AValor)
{
    // A leading "-" would reach the helper as an option of its own; no host name or address with
    // a port is longer than this.
    if (_AValor.startsWith(u'-') || _AValor.size() > 255)
        return false;
    for (QChar c : _AValor) {
        const char16_t u = c.unicode();
        const bool letraOuDigito = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
        if (!letraOuDigito && !QStringView(u".-_:[]").contains(c))
            return false;
    }
    return true;
}

bool TnParvilonVNC::ParametrosSeguros(const QString& _AParameters)
{
    bool seguros = true;
    ParaCadaPar(_AParameters, [&](const QString&, const QString& valor) { seguros = seguros && EhValorSeguro(valor); });
    return seguros;
}

void TnParvilonVNC::Conectar(const QString& _AParameters)
{
    FParameters = _AParameters;
    ExecutarComandos(PegarComandosConectar());
}

void TnParvilonVNC::Desconectar(const QString& _AParameters)
{
    FParameters = _AParameters;
    ExecutarComandos(PegarComandosDesconectar());
}

void TnParvilonVNC::ExecutarComandos(const QStringList& _AComandos)
{
    FPathPastaVNC = PegarPastaAplicativo();
    if (FPathPastaVNC.isEmpty())
        return;
    ExecutarComandosNaPasta(_AComandos);
}

void TnParvilonVNC::ExecutarComandosNaPasta(const QStringList& _AComandos)
{
    if (!ParametrosSeguros(FParameters))
        return;
    for (const QString& comando : SubstituirParametrosLista(_AComandos))
        TnParvilonUtils::GetDosOutput(comando, FPathPastaVNC);
}

QString TnParvilonVNC::SubstituirParametros(const QString& _AComando) const
{
    QString comando = _AComando;
    ParaCadaPar(FParameters, [&](const QString& chave, const QString& valor) {
        const QString token = u'{' + chave + u'}';
        const qsizetype pos = comando.indexOf(token);
        if (pos >= 0)
            comando.replace(pos, token.size(), valor);
    });
    return comando;
}

QStringList TnParvilonVNC::SubstituirParametrosLista(const QStringList& _AComandos) const
{
    QStringList preenchidos;
    for (const QString& comando : _AComandos)
        preenchidos << SubstituirParametros(comando);
    return preenchidos;
}

QString TnParvilonVNC::EnderecoComPortaVNC(const QString& _AEndereco)
{
    QString endereco = _AEndereco;
    const qsizetype pos = endereco.indexOf(u':');
    if (pos >= 0)
        endereco.insert(pos, u':');
    return endereco;
}

// RealVNC

QStringList TnParvilonVNCRealVNC::PegarPathsPossiveis()
{
    return {QStringLiteral(R"(c:\Program Files\RealVNC\VNC Server\)"),
            QStringLiteral(R"(c:\Program Files (x86)\RealVNC\VNC Server\)"),
            QStringLiteral(R"(c:\Arquivos de Programas\RealVNC\VNC Server\)"),
            QStringLiteral(R"(c:\Arquivos de Programas (x86)\RealVNC\VNC Server\)"),
            QStringLiteral(R"(d:\RealVNC\VNC Server\)"),
            QStringLiteral(R"(d:\Program Files\RealVNC\VNC Server\)")};
}

QStringList TnParvilonVNCRealVNC::PegarComandosConectar()
{
    const QString endereco = EnderecoComPortaVNC(TnParvilonUtils::GetValorParametro(QStringLiteral("ip"), FParameters));
    return {PegarExeObrigatorio() + QStringLiteral(" -connect ") + endereco};
}

QStringList TnParvilonVNCRealVNC::PegarComandosDesconectar()
{
    return {PegarExeObrigatorio() + QStringLiteral(" -disconnect")};
}

void TnParvilonVNCRealVNC::Conectar(const QString& _AParameters)
{
    const QString pasta = PegarPastaAplicativo();
    if (pasta.isEmpty())
        return;
    if (!ParametrosSeguros(_AParameters))
        return;
    const QString endereco = EnderecoComPortaVNC(TnParvilonUtils::GetValorParametro(QStringLiteral("ip"), _AParameters));
    const QString comando = PegarExeObrigatorio() + QStringLiteral(" -iconnect ") + endereco;
    QString log = QStringLiteral("\r\n") + comando;
    log += QStringLiteral("\r\n") + TnParvilonUtils::GetDosOutput(comando, pasta);
    Notificar(QStringLiteral("Cliente tentando conectar via VNC..."));
    try {
        TnParvilonUtils::GravarArquivo(log, PastaDoLauncher() + QStringLiteral("logvnc.txt"), false);
    } catch (const EParvilonError& e) {
        QMessageBox caixa(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(), e.Message(), QMessageBox::Ok);
        caixa.exec();
    }
}

// TightVNC

QStringList TnParvilonVNCTightVNC::PegarPathsPossiveis()
{
    return {QStringLiteral(R"(c:\Program Files\TightVNC\)"), QStringLiteral(R"(c:\Program Files (x86)\TightVNC\)"),
            QStringLiteral(R"(d:\TightVNC\)"), QStringLiteral(R"(d:\Arquivos de Programas\TightVNC\)")};
}

QStringList TnParvilonVNCTightVNC::PegarComandosConectar()
{
    return {QStringLiteral("tvnserver.exe -reinstall -silent"), QStringLiteral("tvnserver.exe -start -silent"),
            QStringLiteral("tvnserver.exe -controlservice -connect {ip}")};
}

QStringList TnParvilonVNCTightVNC::PegarComandosDesconectar()
{
    return {QStringLiteral("tvnserver.exe -controlservice -disconnectall -silent")};
}
