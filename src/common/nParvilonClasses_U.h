#pragma once

// The shared base of every room: the error type, the launch parameters and StrToStrArray.
// TnParvilonUtils is a namespace that each room extends in its own headers (addresses in
// nParvilonEnderecos_U.h, files in nParvilonArquivos_U.h, attachments in nAnexos_U.h, ...), so
// that a change in one of them rebuilds its users only.

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <stdexcept>

// The one error type of the system: a message text, shown where the error is caught.
class EParvilonError : public std::runtime_error {
public:
    explicit EParvilonError(const QString& msg);
    QString Message() const { return FMessage; }

private:
    QString FMessage;
};

// Shown for an error of no known type, which carries no message of its own.
inline const QString CMensagemErroDesconhecido = QStringLiteral("Erro desconhecido.");

using TnNotificacaoCallback = std::shared_ptr<std::function<void(const QString&)>>;

class TnParserParameters {
public:
    TnParserParameters() = delete;

    static QString GetValue(const QString& ANome, const QString& ADefault = QString());
    static int GetValueInteger(const QString& ANome, int ADefault);
    static bool TemValores(const QString& ANomes);

    // The launch command line is cut into arguments once at start (tests set their own); reads
    // from any thread then see the same arguments. Argumentos() starts with argument 0, the program.
    static void SetarLinhaDeComando(const QString& ALinha);
    static QStringList Argumentos();
    // Arguments already cut, as another launch's handed over to this process.
    static void SetarArgumentos(const QStringList& AArgumentos);
};

namespace TnParvilonUtils {

QStringList StrToStrArray(const QString& AStr, QChar ASep);
QString GetValorParametro(const QString& AChave, const QString& ADic);
// The text of a caught error: the system's own message for EParvilonError, else the library's
// text, read in the local 8-bit encoding as the system's libraries write it.
QString MensagemDaExcecao(const std::exception& AErro);

} // namespace TnParvilonUtils
