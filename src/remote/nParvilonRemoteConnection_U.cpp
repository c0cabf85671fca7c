#include "nParvilonRemoteConnection_U.h"

#include "nParvilonArquivos_U.h"
#include "nProgramasRemotos_U.h"
#include "os.h"

QString TnParvilonRemoteConnection::PegarPastaAplicativo()
{
    const QString nome = PegarNomeAplicativo();
    const QString exe = PegarExeObrigatorio();
    const QString cache = TnParvilonUtils::PegarPastaDados() + PegarNomeArqCache();
    return TnParvilonUtils::PegarPathPasta(PegarPathsPossiveis(), cache, nome, exe);
}

void TnParvilonRemoteConnection::Notificar(const QString& ATexto) const
{
    if (FDoNotificacao && *FDoNotificacao)
        (*FDoNotificacao)(ATexto);
}

std::unique_ptr<TnParvilonRemoteConnection> TnParvilonUtils::CriarObjVNC(const QString& ATipo)
{
    if (ATipo == u"tight")
        return std::make_unique<TnParvilonVNCTightVNC>();
    if (ATipo == u"real")
        return std::make_unique<TnParvilonVNCRealVNC>();
    if (ATipo == u"anydesk")
        return std::make_unique<TnParvilonAnyDesk>();
    return nullptr;
}

void TnParvilonUtils::ConectarVNC(const QString& ATipo, const QString& AParameters)
{
    if (auto conector = CriarObjVNC(ATipo))
        conector->Conectar(AParameters);
}

void TnParvilonUtils::DesconectarVNC(const QString& ATipo, const QString& AParameters)
{
    if (auto conector = CriarObjVNC(ATipo))
        conector->Desconectar(AParameters);
}

QString TnParvilonUtils::ConectarRemoto(const QString& ATipo, const QString& AStringConexao,
                                        TnNotificacaoCallback ADoNotificacao)
{
    if (auto conector = CriarObjVNC(ATipo)) {
        conector->SetDoNotificacao(std::move(ADoNotificacao));
        conector->Conectar(AStringConexao);
    }
    return QString();
}
