#include "nPanel_U.h"

#include <QPainter>

namespace {

constexpr int CCaptionFlags = Qt::TextSingleLine | Qt::AlignVCenter;

Qt::Alignment horizontalOf(Qt::Alignment AAlignment)
{
    const Qt::Alignment horizontal = AAlignment & Qt::AlignHorizontal_Mask;
    if (horizontal & (Qt::AlignLeft | Qt::AlignRight))
        return horizontal & (Qt::AlignLeft | Qt::AlignRight);
    return Qt::AlignHCenter;
}

} // namespace

TnPanel::TnPanel(QWidget* parent)
    : QFrame(parent)
{
    // A plain panel's look: a raised one-pixel bevel.
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
}

void TnPanel::SetRadius(int ARadius)
{
    FRadius = ARadius;
    repaint();
}

void TnPanel::SetBorderColor(const QColor& AColor)
{
    FBorderColor = AColor;
    repaint();
}

QColor TnPanel::Color() const { return FColor.isValid() ? FColor : palette().color(QPalette::Window); }

void TnPanel::SetColor(const QColor& AColor)
{
    FColor = AColor;
    update();
}

void TnPanel::SetCaption(const QString& ACaption)
{
    FCaption = ACaption;
    update();
}

void TnPanel::SetAlignment(Qt::Alignment AAlignment)
{
    FAlignment = horizontalOf(AAlignment);
    update();
}

QString TnPanel::TextoComReticencias(const QFontMetrics& AMetrics, const QString& ATexto, int AWidth)
{
    QString line = ATexto;
    line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (AMetrics.horizontalAdvance(line) <= AWidth)
        return line;
    const QString dots = QStringLiteral("...");
    for (qsizetype n = line.size() - 1; n > 0; --n) {
        const QString candidate = line.left(n) + dots;
        if (AMetrics.horizontalAdvance(candidate) <= AWidth)
            return candidate;
    }
    return dots;
}

void TnPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    FCanvas = &painter;
    if (FRadius <= 0) {
        PintarPadrao(painter);
        PintarBorda(painter);
    } else {
        PintarArredondado(painter);
    }
    if (OnPaint)
        OnPaint(this);
    FCanvas = nullptr;
}

void TnPanel::PintarPadrao(QPainter& APainter)
{
    APainter.fillRect(rect(), Color());
    drawFrame(&APainter);
    APainter.setPen(palette().color(QPalette::WindowText));
    APainter.setFont(font());
    APainter.drawText(contentsRect(), CCaptionFlags | horizontalOf(FAlignment), FCaption);
}

QColor TnPanel::CorDoPai() const
{
    const QWidget* parent = parentWidget();
    if (const auto* panel = qobject_cast<const TnPanel*>(parent))
        return panel->Color();
    return parent->palette().color(parent->backgroundRole());
}

void TnPanel::PintarArredondado(QPainter& APainter)
{
    // Pixel-exact shapes like the classic canvas: no antialiasing, a one-pixel pen, the outline
    // on the last row and column inside the client area.
    APainter.setRenderHint(QPainter::Antialiasing, false);
    const QRect area(0, 0, width() - 1, height() - 1);
    if (parentWidget()) {
        const QColor parentColor = CorDoPai();
        APainter.setPen(QPen(parentColor, 1));
        APainter.setBrush(parentColor);
        APainter.drawRect(area);
    }
    APainter.setPen(QPen(FBorderColor.isValid() ? FBorderColor : Color(), 1));
    APainter.setBrush(Color());
    const qreal corner = FRadius / 2.0;
    APainter.drawRoundedRect(area, corner, corner);

    if (OnPaintRadius)
        OnPaintRadius(this);

    APainter.setFont(font());
    APainter.setBrush(Qt::NoBrush);
    APainter.setPen(palette().color(QPalette::WindowText));
    const QFontMetrics metrics(font());
    APainter.drawText(rect(), CCaptionFlags | horizontalOf(FAlignment),
                      TextoComReticencias(metrics, FCaption, width()));
}

void TnPanel::PintarBorda(QPainter& APainter)
{
    if (!FBorderColor.isValid())
        return;
    // Covers what the standard painting drew, caption included: a flat panel with an outline.
    APainter.setRenderHint(QPainter::Antialiasing, false);
    APainter.setPen(QPen(FBorderColor, 1));
    APainter.setBrush(Color());
    APainter.drawRect(0, 0, width() - 1, height() - 1);
}
