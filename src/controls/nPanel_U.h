#pragma once

#include <QColor>
#include <QFrame>
#include <QString>

#include <functional>

class QPainter;

// A panel that can paint itself as a rounded rectangle with an optional outline colour and a
// one-line caption on top, and tells its owner when it has painted. With Radius 0 it paints like a
// plain panel (background, bevel, caption).
//
// In a Designer layout, promote a QFrame to TnPanel (header nPanel_U.h). Its own properties are
// written with stdset="0", e.g. <property name="Radius" stdset="0"><number>8</number></property>;
// Designer stores them only when they differ from their defaults (Radius 0, no BorderColor).
class TnPanel : public QFrame {
    Q_OBJECT
    Q_PROPERTY(int Radius READ Radius WRITE SetRadius RESET ResetRadius)
    Q_PROPERTY(QColor BorderColor READ BorderColor WRITE SetBorderColor RESET ResetBorderColor)
    Q_PROPERTY(QColor Color READ Color WRITE SetColor RESET ResetColor)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(Qt::Alignment Alignment READ Alignment WRITE SetAlignment)

public:
    using TOnPaint = std::function<void(TnPanel* Sender)>;

    explicit TnPanel(QWidget* parent = nullptr);

    int Radius() const { return FRadius; }
    // Repaints at once, also when the value is unchanged.
    void SetRadius(int ARadius);
    void ResetRadius() { SetRadius(0); }

    // An invalid colour stands for "none": the outline then takes the panel's Color.
    QColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(const QColor& AColor);
    void ResetBorderColor() { SetBorderColor(QColor()); }

    // The panel's own colour; by default the palette's window colour.
    QColor Color() const;
    void SetColor(const QColor& AColor);
    void ResetColor() { SetColor(QColor()); }

    QString Caption() const { return FCaption; }
    void SetCaption(const QString& ACaption);

    // Horizontal placement of the caption: Qt::AlignLeft, Qt::AlignRight or Qt::AlignHCenter.
    Qt::Alignment Alignment() const { return FAlignment; }
    void SetAlignment(Qt::Alignment AAlignment);

    // Called after every painting.
    TOnPaint OnPaint;
    // Called during rounded painting, after the shape and before the caption.
    TOnPaint OnPaintRadius;

    // The painter of the painting in progress (for the events' handlers), or nullptr.
    QPainter* Canvas() const { return FCanvas; }

    // The caption cut to fit `AWidth` pixels with a trailing "...", as a single line.
    static QString TextoComReticencias(const QFontMetrics& AMetrics, const QString& ATexto, int AWidth);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void PintarPadrao(QPainter& APainter);
    void PintarArredondado(QPainter& APainter);
    void PintarBorda(QPainter& APainter);
    QColor CorDoPai() const;

    int FRadius = 0;
    QColor FBorderColor;
    QColor FColor;
    QString FCaption;
    Qt::Alignment FAlignment = Qt::AlignHCenter;
    QPainter* FCanvas = nullptr;
};
