// Launch parameters: the command line cut into arguments once, then read by key.

#include "nParvilonClasses_U.h"
#include "nParvilonTexto_U.h"

#include <atomic>
#include <memory>

namespace {

using TArgumentos = std::shared_ptr<const QStringList>;

// Set once at start (and by tests); read from any thread.
std::atomic<TArgumentos>& ArgumentosAtuais()
{
    static std::atomic<TArgumentos> argumentos{std::make_shared<const QStringList>()};
    return argumentos;
}

bool EhSeparador(QChar AC) { return AC.unicode() >= 1 && AC.unicode() <= 32; }

QStringList CortarLinhaDeComando(const QString& ALinha)
{
    // The command line is a NUL-terminated text: nothing after a NUL belongs to it.
    const qsizetype fimDoTexto = ALinha.indexOf(QChar(0));
    const QString linha = fimDoTexto < 0 ? ALinha : ALinha.left(fimDoTexto);
    const qsizetype n = linha.size();

    QStringList argumentos;
    qsizetype p = 0;
    for (;;) {
        for (;;) {
            while (p < n && EhSeparador(linha[p]))
                ++p;
            // An empty quoted argument produces no argument at all.
            if (p + 1 < n && linha[p] == u'"' && linha[p + 1] == u'"')
                p += 2;
            else
                break;
        }
        if (p >= n)
            break;
        QString argumento;
        while (p < n && !EhSeparador(linha[p])) {
            if (linha[p] == u'"') {
                ++p;
                while (p < n && linha[p] != u'"')
                    argumento += linha[p++];
                if (p < n)
                    ++p;
            } else {
                argumento += linha[p++];
            }
        }
        argumentos.append(argumento);
    }
    return argumentos;
}

} // namespace

void TnParserParameters::SetarLinhaDeComando(const QString& ALinha)
{
    ArgumentosAtuais().store(std::make_shared<const QStringList>(CortarLinhaDeComando(ALinha)));
}

void TnParserParameters::SetarArgumentos(const QStringList& AArgumentos)
{
    ArgumentosAtuais().store(std::make_shared<const QStringList>(AArgumentos));
}

QStringList TnParserParameters::Argumentos() { return *ArgumentosAtuais().load(); }

QString TnParserParameters::GetValue(const QString& ANome, const QString& ADefault)
{
    const TArgumentos argumentos = ArgumentosAtuais().load();
    const QString chave = QStringLiteral("-") + nParvilonTexto::AsciiMinusculas(ANome);
    // Argument 0 is the program itself and never names a key.
    for (qsizetype i = 1; i + 1 < argumentos->size(); ++i) {
        const QString& valor = argumentos->at(i + 1);
        if (nParvilonTexto::AsciiMinusculas(argumentos->at(i)) == chave && !valor.startsWith(u'-'))
            return valor;
    }
    return ADefault;
}

int TnParserParameters::GetValueInteger(const QString& ANome, int ADefault)
{
    bool ok = false;
    const int valor = GetValue(ANome).toInt(&ok, 10);
    return ok ? valor : ADefault;
}

bool TnParserParameters::TemValores(const QString& ANomes)
{
    for (const QString& nome : TnParvilonUtils::StrToStrArray(ANomes, u';'))
        if (GetValue(nome).isEmpty())
            return false;
    return true;
}

QString TnParvilonUtils::GetValorParametro(const QString& AChave, const QString& ADic)
{
    const QString chave = nParvilonTexto::AsciiMaiusculas(nParvilonTexto::TrimBrancos(AChave));
    for (const QString& entrada : StrToStrArray(ADic, u';')) {
        const QStringList partes = StrToStrArray(entrada, u'=');
        if (partes.size() != 2)
            continue;
        if (nParvilonTexto::AsciiMaiusculas(nParvilonTexto::TrimBrancos(partes[0])) == chave)
            return partes[1];
    }
    return QString();
}
