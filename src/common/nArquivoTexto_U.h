#pragma once

// Whole-file text encoding of the system's small files: lines ended by CR LF; the ANSI code page
// without a mark for new files; UTF-8, UTF-16 LE and UTF-16 BE recognised and kept by their mark.

#include <QByteArray>
#include <QString>
#include <QStringList>

enum class TnCodificacao { Ansi, Utf8, Utf16LE, Utf16BE };

struct TnTextoLido {
    TnCodificacao Codificacao = TnCodificacao::Ansi;
    QStringList Linhas;
};

class TnArquivoTexto {
public:
    TnArquivoTexto() = delete;

    static TnCodificacao DetectarCodificacao(const QByteArray& _ABytes);
    // CR LF, a lone LF and a lone CR each end a line; a last line without a break still counts.
    static QStringList SepararLinhas(const QString& _AText);
    static TnTextoLido Decodificar(const QByteArray& _ABytes);
    // Every line followed by CR LF, the mark first for the encodings that have one.
    static QByteArray Codificar(const QStringList& _ALinhas, TnCodificacao _ACodificacao);
    // The text's bytes in the encoding, without a mark.
    static QByteArray CodificarSemMarca(const QString& _AText, TnCodificacao _ACodificacao);
    // True when Codificar(Decodificar(bytes)) gives the bytes back unchanged, so that a line can
    // be appended without rewriting what is there.
    static bool EhCanonico(const QByteArray& _ABytes);
};
