#include "nAssistenciaRemota_U.h"

#include "nParametrosVNC_U.h"
#include "nParvilonRemoteConnection_U.h"

const QString TnAssistenciaRemota::CPerguntaAcessoRemoto = QStringLiteral(
    "O atendente solicitou acesso remoto a este computador: ele poderá ver e controlar a sua tela. Permitir?");
const QString TnAssistenciaRemota::CAvisoAcessoRecusado = QStringLiteral("O cliente recusou o acesso remoto.");
const QString TnAssistenciaRemota::CPerguntaCapturaTela =
    QStringLiteral("O atendente solicitou uma captura da sua tela. Permitir?");
const QString TnAssistenciaRemota::CAvisoCapturaRecusada = QStringLiteral("O cliente recusou a captura de tela.");

QString TnAssistenciaRemota::TipoVNCPedido(const QStringList& ACampos)
{
    if (ACampos.size() == 2)
        return QStringLiteral("real");
    if (ACampos.size() >= 3 && (ACampos.at(2) == u"real" || ACampos.at(2) == u"tight"))
        return ACampos.at(2);
    return QString();
}

QString TnAssistenciaRemota::ConectarAtendente(const QStringList& ACampos, const TnExecutarScript& AExecutarScript,
                                               const TnPerguntarUsuario& APerguntar)
{
    if (ACampos.size() < 2)
        return QString();
    const QString parametros = QStringLiteral("ip=") + ACampos.at(1);
    const QString tipoVNC = TipoVNCPedido(ACampos);
    const TnProgramasDoSistema& programas = TnProgramasDoSistema::Atual();
    // Where no VNC server can serve the session the connector says why; nothing to agree to.
    const bool semServidor = !programas.SemServidorVNC().Vazio();
    if (!tipoVNC.isEmpty() && !semServidor) {
        // The connector would refuse these anyway; the user is not asked about what cannot run.
        const std::optional<TnParametrosVNC> lidos = TnParametrosVNC::Ler(parametros);
        if (!lidos)
            return QString();
        if (!programas.ConectaSemHost() && lidos->Valor(QStringLiteral("ip")).trimmed().isEmpty())
            return QString();
        if (!APerguntar(CPerguntaAcessoRemoto)) {
            AExecutarScript(ScriptAvisarAtendente(CAvisoAcessoRecusado));
            return QString();
        }
    }
    auto conector = TnParvilonUtils::CriarObjVNC(ACampos.size() == 2 ? tipoVNC : ACampos.at(2));
    if (!conector)
        return QString();
    // Two fields: RealVNC without a callback, so the page hears nothing back, unless no VNC
    // server can serve the session: the attendant still learns why.
    if (ACampos.size() >= 3 || semServidor)
        conector->SetDoNotificacao(CriarNotificacao(AExecutarScript));
    conector->Conectar(parametros);
    if (tipoVNC.isEmpty() || !conector->ExecutouComandos())
        return QString();
    if (!conector->ServidorIniciado()) {
        // Whichever path asked, the attendant waits for a connection that will not come.
        AExecutarScript(ScriptAvisarAtendente(TnParvilonVNC::CServidorNaoIniciadoAtendente));
        return QString();
    }
    return tipoVNC;
}

QString TnAssistenciaRemota::MarcaDoServidor(const QStringList& ACampos)
{
    if (ACampos.size() < 2)
        return QString();
    const std::optional<TnParametrosVNC> lidos = TnParametrosVNC::Ler(QStringLiteral("ip=") + ACampos.at(1));
    if (!lidos)
        return QString();
    return TnProgramasDoSistema::Atual().MarcaDoServidor(lidos->Valor(QStringLiteral("ip")));
}

void TnAssistenciaRemota::DesconectarAtendente() { TnParvilonUtils::DesconectarVNC(QStringLiteral("real"), QString()); }

void TnAssistenciaRemota::EncerrarServidor(const QString& ATipo) { TnParvilonUtils::DesconectarVNC(ATipo, QString()); }

QString TnAssistenciaRemota::ScriptAvisarAtendente(const QString& ATexto)
{
    return QStringLiteral("sendInteractionToAttendant(\"") + EscaparStringScript(ATexto) + QStringLiteral("\")");
}

TnNotificacaoCallback TnAssistenciaRemota::CriarNotificacao(const TnExecutarScript& AExecutarScript)
{
    return std::make_shared<std::function<void(const QString&)>>([AExecutarScript](const QString& ATexto) {
        AExecutarScript(QStringLiteral("notifyEvent(\"Solicitação de conexão remota enviada ao atendente\", false);"));
        AExecutarScript(ScriptAvisarAtendente(ATexto));
    });
}

QString TnAssistenciaRemota::EscaparStringScript(const QString& ATexto)
{
    QString escapado;
    escapado.reserve(ATexto.size());
    for (QChar c : ATexto) {
        const char16_t u = c.unicode();
        switch (u) {
        case u'\\': escapado += QStringLiteral("\\\\"); break;
        case u'"': escapado += QStringLiteral("\\\""); break;
        case u'\'': escapado += QStringLiteral("\\'"); break;
        case u'\n': escapado += QStringLiteral("\\n"); break;
        case u'\r': escapado += QStringLiteral("\\r"); break;
        case u'\t': escapado += QStringLiteral("\\t"); break;
        default:
            // Other controls, the two script line terminators and the characters of "</script>"
            // and "<!--" as escapes, so that nothing can end the string or the script block.
            if (u < 0x20 || u == 0x2028 || u == 0x2029 || u == u'<' || u == u'>' || u == u'&' || u == 0x7F)
                escapado += QStringLiteral("\\u%1").arg(unsigned(u), 4, 16, QLatin1Char('0'));
            else
                escapado += c;
        }
    }
    return escapado;
}
