// The error type and the shared splitting function.

#include "nParvilonClasses_U.h"

EParvilonError::EParvilonError(const QString& msg)
    : std::runtime_error(msg.toStdString())
    , FMessage(msg)
{
}

QString TnParvilonUtils::MensagemDaExcecao(const std::exception& AErro)
{
    if (const auto* erro = dynamic_cast<const EParvilonError*>(&AErro))
        return erro->Message();
    return QString::fromLocal8Bit(AErro.what());
}

QStringList TnParvilonUtils::StrToStrArray(const QString& AStr, QChar ASep)
{
    QStringList resultado;
    const qsizetype n = AStr.size();
    qsizetype p = 0;
    while (p < n) {
        QString elemento;
        if (AStr[p] == u'"') {
            // Quoted: runs to the next quote that is not doubled, or to the end of the text.
            ++p;
            while (p < n) {
                if (AStr[p] == u'"') {
                    if (p + 1 < n && AStr[p + 1] == u'"') {
                        elemento += u'"';
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                elemento += AStr[p++];
            }
        } else {
            const qsizetype inicio = p;
            while (p < n && AStr[p] != ASep)
                ++p;
            elemento = AStr.mid(inicio, p - inicio);
        }
        resultado.append(elemento);
        if (p < n && AStr[p] == ASep) {
            ++p;
            if (p == n)
                resultado.append(QString());
        }
    }
    return resultado;
}
