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
    bool Valid = false;
    int Width = 0;
    int Height = 0;
    int Components = 0;
    bool Progressive = true;
    bool Jfif = false;
    J_COLOR_SPACE ColorSpace = JCS_UNKNOWN;
    std::array<unsigned, DCTSIZE2> Luminance{};
    QImage Picture;
};

inline std::array<unsigned, DCTSIZE2> LuminanceTableOfQuality(int quality)
{
    jpeg_compress_struct c;
    jpeg_error_mgr error;
    c.err = jpeg_std_error(&error);
    jpeg_create_compress(&c);
    c.in_color_space = JCS_RGB;
    c.input_components = 3;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    std::array<unsigned, DCTSIZE2> t{};
    for (int i = 0; i < DCTSIZE2; ++i)
        t[i] = c.quant_tbl_ptrs[0]->quantval[i];
    jpeg_destroy_compress(&c);
    return t;
}

inline JpegInfo ReadJpeg(const QByteArray& bytes)
{
    JpegInfo info;
    if (bytes.size() < 4 || !bytes.startsWith("\xFF\xD8"))
        return info;
    jpeg_decompress_struct d;
    jpeg_error_mgr error;
    d.err = jpeg_std_error(&error);
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, reinterpret_cast<const unsigned char*>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&d, TRUE);
    info.Width = static_cast<int>(d.image_width);
    info.Height = static_cast<int>(d.image_height);
    info.Components = d.num_components;
    info.Progressive = d.progressive_mode;
    info.Jfif = d.saw_JFIF_marker;
    info.ColorSpace = d.jpeg_color_space;
    if (d.quant_tbl_ptrs[0])
        for (int i = 0; i < DCTSIZE2; ++i)
            info.Luminance[i] = d.quant_tbl_ptrs[0]->quantval[i];
    d.out_color_space = JCS_RGB;
    jpeg_start_decompress(&d);
    info.Picture = QImage(info.Width, info.Height, QImage::Format_RGB888);
    while (d.output_scanline < d.output_height) {
        JSAMPROW row = info.Picture.scanLine(static_cast<int>(d.output_scanline));
        jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    info.Valid = true;
    return info;
}

// JPEG blurs edges and shifts colours a little.
inline bool IsNear(QColor a, QColor b, int tolerance = 24)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}
