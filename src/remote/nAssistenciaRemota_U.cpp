#include "nAssistenciaRemota_U.h"

#include "nParvilonRemoteConnection_U.h"

void TnAssistenciaRemota::ConectarAtendente(const QStringList& _ACampos, const TnExecutarScript& _AExecutarScript)
{
    TnNotificacaoCallback notificacao = CriarNotificacao(_AExecutarScript);
    if (_ACampos.size() == 2) {
        // Where no VNC server can serve the session, the attendant still learns why.
        if (!TnProgramasDoSistema::Atual().SemServidorVNC().Vazio())
            TnParvilonUtils::ConectarRemoto(QStringLiteral("real"), QStringLiteral("ip=") + _ACampos.at(1), notificacao);
        else
            TnParvilonUtils::ConectarVNC(QStringLiteral("real"), QStringLiteral("ip=") + _ACampos.at(1));
    } else if (_ACampos.size() >= 3) {
        if (auto conector = TnParvilonUtils::CriarObjVNC(_ACampos.at(2))) {
            conector->SetDoNotificacao(notificacao);
            conector->Conectar(QStringLiteral("ip=") + _ACampos.at(1));
        }
    }
}

void TnAssistenciaRemota::DesconectarAtendente()
{
    TnParvilonUtils::DesconectarVNC(QStringLiteral("real"), QString());
}

TnNotificacaoCallback TnAssistenciaRemota::CriarNotificacao(const TnExecutarScript& _AExecutarScript)
{
    return std::make_shared<std::function<void(const QString&)>>([_AExecutarScript](const QString& _ATexto) {
        _AExecutarScript(QStringLiteral("notifyEvent(\"Solicitação de conexão remota enviada ao atendente\", false);"));
        _AExecutarScript(QStringLiteral("sendInteractionToAttendant(\"") + EscaparStringScript(_ATexto)
                         + QStringLiteral("\")"));
    });
}

QString TnAssistenciaRemota::EscaparStringScript(const QString& _ATexto)
{
    QString escapado;
    escapado.reserve(_ATexto.size());
    for (QChar c : _ATexto) {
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
