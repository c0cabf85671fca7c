#pragma once

// The parameter text of a VNC request ("ip=host:port", pairs split at ";" and "="), read once.
// Every value a connector puts into a command line comes out of a TnParametrosVNC, and one only
// exists when all of its values passed the safe set: the value checked is the value used.

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

class TnParametrosVNC {
public:
    // The pairs of the text (pieces that give exactly a key and a value); none when any value
    // holds a character outside the safe set.
    static std::optional<TnParametrosVNC> Ler(const QString& AParameters);

    // A host name or address with an optional port: letters, digits and ".-_:[]".
    static bool EhValorSeguro(const QString& AValor);

    // The value of the first pair whose key, trimmed and ignoring letter case, is AChave (the
    // lookup of GetValorParametro); empty when there is none.
    QString Valor(const QString& AChave) const;

    // Each pair in order replaces the first "{key}" (exact key) of the command line.
    QString SubstituirParametros(const QString& AComando) const;

    // host:port as the RealVNC server reads it, host::port: the first colon is doubled, and for
    // a bracketed IPv6 address the first colon after the bracket, so the address stays whole.
    static QString EnderecoComPortaVNC(const QString& AEndereco);

private:
    QList<QPair<QString, QString>> FPares;
};
