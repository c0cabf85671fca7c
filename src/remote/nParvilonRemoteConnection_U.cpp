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

void TnParvilonRemoteConnection::Notificar(const QString& _ATexto) const
{
    if (FDoNotificacao && *FDoNotificacao)
        (*FDoNotificacao)(_ATexto);
}

std::unique_ptr<TnParvilonRemoteConnection> TnParvilonUtils::CriarObjVNC(const QString& _ATipo)
{
    if (_ATipo == u"tight")
        return std::make_unique<TnParvilonVNCTightVNC>();
    if (_ATipo == u"real")
        return std::make_unique<TnParvilonVNCRealVNC>();
    if (_ATipo == u"anydesk")
        return std::make_unique<TnParvilonAnyDesk>();
    return nullptr;
}

void TnParvilonUtils::ConectarVNC(const QString& _ATipo, const QString& _AParameters)
{
    if (auto conector = CriarObjVNC(_ATipo))
        conector->Conectar(_AParameters);
}

void TnParvilonUtils::DesconectarVNC(const QString& _ATipo, const QString& _AParameters)
{
    if (auto conector = CriarObjVNC(_ATipo))
        conector->Desconectar(_AParameters);
}

QString TnParvilonUtils::ConectarRemoto(const QString& _ATipo, const QString& _AStringConexao,
                                        TnNotificacaoCallback _ADoNotificacao)
{
    if (auto conector = CriarObjVNC(_ATipo)) {
        conector->SetDoNotificacao(std::move(_ADoNotificacao));
        conector->Conectar(_AStringConexao);
    }
    return QString();
}
