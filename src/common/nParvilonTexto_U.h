#pragma once

// Small text rules shared by the common helpers: the system trims only codes up to 32 and folds
// only ASCII letters, unlike QString::trimmed() and QString::toLower().

#include <QString>

namespace nParvilonTexto {

inline bool EhBranco(QChar AC) { return AC.unicode() <= 32; }

inline QString TrimBrancos(const QString& AText)
{
    qsizetype inicio = 0;
    qsizetype fim = AText.size();
    while (inicio < fim && EhBranco(AText[inicio]))
        ++inicio;
    while (fim > inicio && EhBranco(AText[fim - 1]))
        --fim;
    return AText.mid(inicio, fim - inicio);
}

inline QString AsciiMinusculas(QString AText)
{
    for (QChar& c : AText)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return AText;
}

inline QString AsciiMaiusculas(QString AText)
{
    for (QChar& c : AText)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    return AText;
}

} // namespace nParvilonTexto
