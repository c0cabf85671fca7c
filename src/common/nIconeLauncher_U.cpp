#include "nParvilonClasses_U.h"
#include "nParvilonDesktop_U.h"

#include <QIcon>

static void InicializarRecursosIcone() { Q_INIT_RESOURCE(icone); }

QIcon TnParvilonUtils::IconeLauncher()
{
    InicializarRecursosIcone();
    QIcon icone;
    for (int tamanho : {64, 32, 24, 16})
        icone.addFile(QStringLiteral(":/chat/icone_%1.png").arg(tamanho), QSize(tamanho, tamanho));
    return icone;
}
