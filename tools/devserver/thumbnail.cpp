#include "thumbnail.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPainter>

std::optional<std::string> makeThumbnail(const std::string& pictureBytes)
{
    const QImage picture =
        QImage::fromData(QByteArray::fromRawData(pictureBytes.data(), static_cast<qsizetype>(pictureBytes.size())));
    if (picture.isNull())
        return std::nullopt;
    QImage small = picture.width() > kThumbnailWidth || picture.height() > kThumbnailHeight
        ? picture.scaled(kThumbnailWidth, kThumbnailHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation)
        : picture;
    // JPEG has no transparency: what is transparent shows white, as on the page.
    if (small.hasAlphaChannel()) {
        QImage opaque(small.size(), QImage::Format_RGB32);
        opaque.fill(Qt::white);
        QPainter(&opaque).drawImage(0, 0, small);
        small = opaque;
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!small.save(&buffer, "JPG", 80))
        return std::nullopt;
    return jpeg.toStdString();
}
