#include "nPanel_U.h"

#include <QPainter>

namespace {

constexpr int CCaptionFlags = Qt::TextSingleLine | Qt::AlignVCenter;

Qt::Alignment horizontalOf(Qt::Alignment _AAlignment)
{
    const Qt::Alignment horizontal = _AAlignment & Qt::AlignHorizontal_Mask;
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

void TnPanel::SetRadius(int _ARadius)
{
    FRadius = _ARadius;
    repaint();
}

void TnPanel::SetBorderColor(const QColor& _AColor)
{
    FBorderColor = _AColor;
    repaint();
}

QColor TnPanel::Color() const
{
    return FColor.isValid() ? FColor : palette().color(QPalette::Window);
}

void TnPanel::SetColor(const QColor& _AColor)
{
    FColor = _AColor;
    update();
}

void TnPanel::SetCaption(const QString& _ACaption)
{
    FCaption = _ACaption;
    update();
}

void TnPanel::SetAlignment(Qt::Alignment _AAlignment)
{
    FAlignment = horizontalOf(_AAlignment);
    update();
}

QString TnPanel::TextoComReticencias(const QFontMetrics& _AMetrics, const QString& _ATexto, int _AWidth)
{
    QString line = _ATexto;
    line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (_AMetrics.horizontalAdvance(line) <= _AWidth)
        return line;
    const QString dots = QStringLiteral("...");
    for (qsizetype n = line.size() - 1; n > 0; --n) {
        const QString candidate = line.left(n) + dots;
        if (_AMetrics.horizontalAdvance(candidate) <= _AWidth)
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

void TnPanel::PintarPadrao(QPainter& _APainter)
{
    _APainter.fillRect(rect(), Color());
    drawFrame(&_APainter);
    _APainter.setPen(palette().color(QPalette::WindowText));
    _APainter.setFont(font());
    _APainter.drawText(contentsRect(), CCaptionFlags | horizontalOf(FAlignment), FCaption);
}

QColor TnPanel::CorDoPai() const
{
    const QWidget* parent = parentWidget();
    if (const auto* panel = qobject_cast<const TnPanel*>(parent))
        return panel->Color();
    return parent->palette().color(parent->backgroundRole());
}

void TnPanel::PintarArredondado(QPainter& _APainter)
{
    // Pixel-exact shapes like the classic canvas: no antialiasing, a one-pixel pen, the outline
    // on the last row and column inside the client area.
    _APainter.setRenderHint(QPainter::Antialiasing, false);
    const QRect area(0, 0, width() - 1, height() - 1);
    if (parentWidget()) {
        const QColor parentColor = CorDoPai();
        _APainter.setPen(QPen(parentColor, 1));
        _APainter.setBrush(parentColor);
        _APainter.drawRect(area);
    }
    _APainter.setPen(QPen(FBorderColor.isValid() ? FBorderColor : Color(), 1));
    _APainter.setBrush(Color());
    const qreal corner = FRadius / 2.0;
    _APainter.drawRoundedRect(area, corner, corner);

    if (OnPaintRadius)
        OnPaintRadius(this);

    _APainter.setFont(font());
    _APainter.setBrush(Qt::NoBrush);
    _APainter.setPen(palette().color(QPalette::WindowText));
    const QFontMetrics metrics(font());
    _APainter.drawText(rect(), CCaptionFlags | horizontalOf(FAlignment), TextoComReticencias(metrics, FCaption, width()));
}

void TnPanel::PintarBorda(QPainter& _APainter)
{
    if (!FBorderColor.isValid())
        return;
    // Covers what the standard painting drew, caption included: a flat panel with an outline.
    _APainter.setRenderHint(QPainter::Antialiasing, false);
    _APainter.setPen(QPen(FBorderColor, 1));
    _APainter.setBrush(Color());
    _APainter.drawRect(0, 0, width() - 1, height() - 1);
}
