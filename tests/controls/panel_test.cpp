// The rounded panel, checked on the pixels it renders.

#include "nPanel_U.h"

#include <QPainter>
#include <QtTest>

namespace {

const QColor kParent(255, 0, 0);
const QColor kPanel(255, 255, 255);
const QColor kBorder(0, 0, 255);

bool isInk(const QColor& color) { return color.red() < 110 && color.green() < 110 && color.blue() < 110; }

// A red parent holding one white panel at (20, 20), 120 x 40, with a black caption.
struct PanelScene {
    QWidget parent;
    TnPanel* panel;
    QImage image;

    PanelScene()
    {
        parent.resize(200, 100);
        QPalette palette = parent.palette();
        palette.setColor(QPalette::Window, kParent);
        palette.setColor(QPalette::WindowText, Qt::black);
        parent.setPalette(palette);
        parent.setAutoFillBackground(true);
        panel = new TnPanel(&parent);
        panel->setGeometry(20, 20, 120, 40);
        panel->SetColor(kPanel);
        // An opaque panel (as in the chat layout), so only its own painting puts the parent's
        // colour into its corners.
        QPalette own = panel->palette();
        own.setColor(QPalette::Window, QColor(128, 128, 0));
        panel->setPalette(own);
        panel->setAutoFillBackground(true);
        QFont font = panel->font();
        font.setPixelSize(14);
        panel->setFont(font);
    }

    void render() { image = parent.grab().toImage(); }
    QColor at(int x, int y) const { return image.pixelColor(20 + x, 20 + y); }

    // Caption pixels inside the panel, away from its outline.
    QList<QPoint> ink() const
    {
        QList<QPoint> points;
        for (int y = 3; y < 37; ++y)
            for (int x = 3; x < 117; ++x)
                if (isInk(at(x, y)))
                    points.append({x, y});
        return points;
    }
};

} // namespace

class PanelTest : public QObject {
    Q_OBJECT

private slots:
    void defaultsAndDesignerProperties();
    void paintsByRadiusAndBorder_data();
    void paintsByRadiusAndBorder();
    void eventsRunInPaintOrder_data();
    void eventsRunInPaintOrder();
    void settersRepaintAtOnce();
    void captionFollowsAlignment_data();
    void captionFollowsAlignment();
    void captionIsOneLineCutWithDots_data();
    void captionIsOneLineCutWithDots();
};

void PanelTest::defaultsAndDesignerProperties()
{
    TnPanel panel;
    QCOMPARE(panel.Radius(), 0);
    QVERIFY(!panel.BorderColor().isValid());

    // What uic does for stdset="0" properties, and what Designer's reset does.
    QVERIFY(panel.setProperty("Radius", 8));
    QVERIFY(panel.setProperty("BorderColor", QColor(kBorder)));
    QCOMPARE(panel.Radius(), 8);
    QCOMPARE(panel.BorderColor(), kBorder);
    const QMetaObject* meta = panel.metaObject();
    for (const char* name : {"Radius", "BorderColor"}) {
        const QMetaProperty property = meta->property(meta->indexOfProperty(name));
        QVERIFY2(property.isResettable(), name);
        QVERIFY(property.reset(&panel));
    }
    QCOMPARE(panel.Radius(), 0);
    QVERIFY(!panel.BorderColor().isValid());
}

void PanelTest::paintsByRadiusAndBorder_data()
{
    QTest::addColumn<int>("radius");
    QTest::addColumn<QColor>("border");
    QTest::addColumn<bool>("cornerInParentColour");
    QTest::addColumn<QColor>("outline"); // on the middle of each edge; invalid: not checked
    QTest::addColumn<bool>("captionVisible");

    QTest::newRow("square, no border: the plain panel with its caption") << 0 << QColor() << false << QColor() << true;
    QTest::newRow("square with border: flat, outlined, caption covered") << 0 << kBorder << false << kBorder << false;
    QTest::newRow("negative radius is square") << -5 << kBorder << false << kBorder << false;
    QTest::newRow("rounded, no border: outlined in its own colour, caption on top")
        << 16 << QColor() << true << kPanel << true;
    QTest::newRow("rounded with border: outlined, caption on top") << 16 << kBorder << true << kBorder << true;
}

void PanelTest::paintsByRadiusAndBorder()
{
    QFETCH(int, radius);
    QFETCH(QColor, border);
    QFETCH(bool, cornerInParentColour);
    QFETCH(QColor, outline);
    QFETCH(bool, captionVisible);

    PanelScene scene;
    scene.panel->SetCaption("MMMMMM");
    scene.panel->SetRadius(radius);
    scene.panel->SetBorderColor(border);
    scene.render();

    for (const QPoint corner : {QPoint(0, 0), QPoint(119, 0), QPoint(0, 39), QPoint(119, 39)}) {
        if (cornerInParentColour)
            QCOMPARE(scene.at(corner.x(), corner.y()), kParent);
        else
            QVERIFY(scene.at(corner.x(), corner.y()) != kParent);
    }
    if (outline.isValid()) {
        for (const QPoint edge : {QPoint(60, 0), QPoint(60, 39), QPoint(0, 20), QPoint(119, 20)})
            QCOMPARE(scene.at(edge.x(), edge.y()), outline);
    }
    QCOMPARE(scene.at(10, 5), kPanel);
    QCOMPARE(!scene.ink().isEmpty(), captionVisible);
}

void PanelTest::eventsRunInPaintOrder_data()
{
    QTest::addColumn<int>("radius");
    QTest::addColumn<QStringList>("calls");

    QTest::newRow("rounded: OnPaintRadius, then OnPaint") << 16 << QStringList{"OnPaintRadius", "OnPaint"};
    QTest::newRow("square: OnPaint only") << 0 << QStringList{"OnPaint"};
}

void PanelTest::eventsRunInPaintOrder()
{
    QFETCH(int, radius);
    QFETCH(QStringList, calls);

    PanelScene scene;
    scene.panel->SetCaption("MMMMMMMM");
    scene.panel->SetRadius(radius);
    QStringList seen;
    scene.panel->OnPaintRadius = [&](TnPanel* sender) {
        QCOMPARE(sender, scene.panel);
        seen << "OnPaintRadius";
        sender->Canvas()->fillRect(QRect(10, 5, 100, 30), Qt::green);
    };
    scene.panel->OnPaint = [&](TnPanel* sender) {
        QCOMPARE(sender, scene.panel);
        seen << "OnPaint";
        sender->Canvas()->fillRect(QRect(55, 0, 10, 4), Qt::magenta);
    };
    scene.render();

    QCOMPARE(seen, calls);
    QCOMPARE(scene.at(60, 1), QColor(Qt::magenta)); // drawn after everything else
    if (radius > 0) {
        // The caption is drawn over what OnPaintRadius painted.
        QCOMPARE(scene.at(12, 7), QColor(Qt::green));
        QVERIFY(!scene.ink().isEmpty());
    }
}

void PanelTest::settersRepaintAtOnce()
{
    PanelScene scene;
    scene.parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&scene.parent, 30000));
    int paints = 0;
    scene.panel->OnPaint = [&](TnPanel*) { ++paints; };

    scene.panel->SetRadius(scene.panel->Radius());
    QCOMPARE(paints, 1);
    scene.panel->SetBorderColor(scene.panel->BorderColor());
    QCOMPARE(paints, 2);
    scene.panel->SetRadius(8);
    QCOMPARE(paints, 3);
}

void PanelTest::captionFollowsAlignment_data()
{
    QTest::addColumn<int>("radius");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<int>("inkFrom");
    QTest::addColumn<int>("inkTo");

    for (int radius : {0, 16}) {
        const QByteArray kind = radius ? "rounded, " : "square, ";
        QTest::newRow(kind + "left") << radius << int(Qt::AlignLeft) << 0 << 50;
        QTest::newRow(kind + "centre") << radius << int(Qt::AlignHCenter) << 35 << 85;
        QTest::newRow(kind + "right") << radius << int(Qt::AlignRight) << 70 << 120;
    }
}

void PanelTest::captionFollowsAlignment()
{
    QFETCH(int, radius);
    QFETCH(int, alignment);
    QFETCH(int, inkFrom);
    QFETCH(int, inkTo);

    PanelScene scene;
    scene.panel->SetCaption("MM");
    scene.panel->SetRadius(radius);
    scene.panel->SetAlignment(Qt::Alignment(alignment));
    scene.render();
    const QList<QPoint> ink = scene.ink();
    QVERIFY(!ink.isEmpty());
    int top = 40, bottom = 0;
    for (const QPoint& point : ink) {
        QVERIFY2(point.x() >= inkFrom && point.x() < inkTo, qPrintable(QString::number(point.x())));
        top = std::min(top, point.y());
        bottom = std::max(bottom, point.y());
    }
    // Centred vertically.
    QVERIFY(std::abs((top + bottom) / 2 - 20) <= 4);
}

void PanelTest::captionIsOneLineCutWithDots_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("cut");

    QTest::newRow("fits: unchanged") << "Parvilon" << 400 << false;
    QTest::newRow("too long: cut with dots") << "Abrir o atendimento no navegador padrão" << 80 << true;
    QTest::newRow("line breaks stay on one line") << "linha 1\nlinha 2" << 400 << false;
    QTest::newRow("no room at all: only the dots") << "Parvilon" << 1 << true;
}

void PanelTest::captionIsOneLineCutWithDots()
{
    QFETCH(QString, caption);
    QFETCH(int, width);
    QFETCH(bool, cut);

    QFont font;
    font.setPixelSize(14);
    const QFontMetrics metrics(font);
    const QString shown = TnPanel::TextoComReticencias(metrics, caption, width);
    QVERIFY(!shown.contains('\n'));
    QCOMPARE(shown.endsWith("..."), cut);
    if (cut) {
        QVERIFY(caption.startsWith(shown.chopped(3)));
        if (shown != "...")
            QVERIFY(metrics.horizontalAdvance(shown) <= width);
    } else {
        QCOMPARE(shown, QString(caption).replace('\n', ' '));
    }
}

QTEST_MAIN(PanelTest)
#include "panel_test.moc"
