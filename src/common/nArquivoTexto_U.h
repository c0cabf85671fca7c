#pragma once

// Whole-file text encoding of the system's small files: lines ended by CR LF; the ANSI code page
// without a mark for new files; UTF-8, UTF-16 LE and UTF-16 BE recognised and kept by their mark.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

enum class TnCodificacao { Ansi, Utf8, Utf16LE, Utf16BE };

struct TnTextoLido {
    TnCodificacao Codificacao = TnCodificacao::Ansi;
    QStringList Linhas;
};

class TnArquivoTexto {
public:
    TnArquivoTexto() = delete;

    static TnCodificacao DetectarCodificacao(const QByteArray& ABytes);
    // CR LF, a lone LF and a lone CR each end a line; a last line without a break still counts.
    static QStringList SepararLinhas(const QString& AText);
    static TnTextoLido Decodificar(const QByteArray& ABytes);
    // Every line followed by CR LF, the mark first for the encodings that have one.
    static QByteArray Codificar(const QStringList& ALinhas, TnCodificacao ACodificacao);
    // The text's bytes in the encoding, without a mark.
    static QByteArray CodificarSemMarca(const QString& AText, TnCodificacao ACodificacao);
    // True when Codificar(Decodificar(bytes)) gives the bytes back unchanged, so that a line can
    // be appended without rewriting what is there.
    static bool EhCanonico(const QByteArray& ABytes);
    // Hands `AEscrever`, piece by piece, the bytes of Codificar(Decodificar(ABytes).Linhas)
    // followed by `ACauda`'s text in the same encoding: a big file is rewritten into the
    // writer's own form without a second whole copy in memory. Pieces end after a line feed,
    // so that no line end and no character is cut.
    static void ReescreverEmPartes(const QByteArray& ABytes, const QString& ACauda,
                                   const std::function<void(const QByteArray&)>& AEscrever);
    // The size of a piece, in bytes of the file (1 MiB); tests make it small.
    static void SetTamanhoParteParaTestes(qsizetype ATamanho);
};
