#pragma once

// Reads back a JPEG with libjpeg itself: the frame's header, the quantisation table and the
// decoded pixels.

#include <QByteArray>
#include <QColor>
#include <QImage>

#include <array>
#include <cstdio>

#include <jpeglib.h>

struct JpegInfo {
    bool Valido = false;
    int Largura = 0;
    int Altura = 0;
    int Componentes = 0;
    bool Progressivo = true;
    bool Jfif = false;
    J_COLOR_SPACE Cores = JCS_UNKNOWN;
    std::array<unsigned, DCTSIZE2> Luminancia{};
    QImage Imagem;
};

inline std::array<unsigned, DCTSIZE2> TabelaLuminanciaDaQualidade(int AQualidade)
{
    jpeg_compress_struct c;
    jpeg_error_mgr erro;
    c.err = jpeg_std_error(&erro);
    jpeg_create_compress(&c);
    c.in_color_space = JCS_RGB;
    c.input_components = 3;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, AQualidade, TRUE);
    std::array<unsigned, DCTSIZE2> t{};
    for (int i = 0; i < DCTSIZE2; ++i)
        t[i] = c.quant_tbl_ptrs[0]->quantval[i];
    jpeg_destroy_compress(&c);
    return t;
}

inline JpegInfo LerJpeg(const QByteArray& ABytes)
{
    JpegInfo info;
    if (ABytes.size() < 4 || !ABytes.startsWith("\xFF\xD8"))
        return info;
    jpeg_decompress_struct d;
    jpeg_error_mgr erro;
    d.err = jpeg_std_error(&erro);
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, reinterpret_cast<const unsigned char*>(ABytes.constData()),
                 static_cast<unsigned long>(ABytes.size()));
    jpeg_read_header(&d, TRUE);
    info.Largura = static_cast<int>(d.image_width);
    info.Altura = static_cast<int>(d.image_height);
    info.Componentes = d.num_components;
    info.Progressivo = d.progressive_mode;
    info.Jfif = d.saw_JFIF_marker;
    info.Cores = d.jpeg_color_space;
    if (d.quant_tbl_ptrs[0])
        for (int i = 0; i < DCTSIZE2; ++i)
            info.Luminancia[i] = d.quant_tbl_ptrs[0]->quantval[i];
    d.out_color_space = JCS_RGB;
    jpeg_start_decompress(&d);
    info.Imagem = QImage(info.Largura, info.Altura, QImage::Format_RGB888);
    while (d.output_scanline < d.output_height) {
        JSAMPROW linha = info.Imagem.scanLine(static_cast<int>(d.output_scanline));
        jpeg_read_scanlines(&d, &linha, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    info.Valido = true;
    return info;
}

// JPEG blurs edges and shifts colours a little.
inline bool Perto(QColor AA, QColor AB, int ATolerancia = 24)
{
    return std::abs(AA.red() - AB.red()) <= ATolerancia && std::abs(AA.green() - AB.green()) <= ATolerancia
        && std::abs(AA.blue() - AB.blue()) <= ATolerancia;
}
