#pragma once

// Small text rules shared by the common helpers: the system trims only codes up to 32 and folds
// only ASCII letters, unlike QString::trimmed() and QString::toLower().

#include <QString>

namespace nParvilonTexto {

inline bool EhBranco(QChar _AC) { return _AC.unicode() <= 32; }

inline QString TrimBrancos(const QString& _AText)
{
    qsizetype inicio = 0;
    qsizetype fim = _AText.size();
    while (inicio < fim && EhBranco(_AText[inicio]))
        ++inicio;
    while (fim > inicio && EhBranco(_AText[fim - 1]))
        --fim;
    return _AText.mid(inicio, fim - inicio);
}

inline QString AsciiMinusculas(QString _AText)
{
    for (QChar& c : _AText)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return _AText;
}

inline QString AsciiMaiusculas(QString _AText)
{
    for (QChar& c : _AText)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    return _AText;
}

} // namespace nParvilonTexto
