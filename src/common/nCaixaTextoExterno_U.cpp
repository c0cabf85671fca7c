#include "nCaixaTextoExterno_U.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>

namespace {

// Longer texts are cut: a page could otherwise freeze the window laying out a huge label.
constexpr qsizetype CLimiteCaracteres = 2000;
const QString CReticencias = QStringLiteral("…");
// What the box adds around its text, generously: title bar, margins, the row of buttons.
constexpr int CAlturaForaDoTexto = 180;
// The narrowest the box lays its text out (Qt widens it up to half the screen, at most 500),
// less the icon and the margins: a text measured at this width is never shorter in the box.
constexpr int CLarguraTexto = 360;

QString Cortado(const QString& ATexto, qsizetype ATamanho)
{
    // Never half of a character that takes two code units.
    if (ATamanho > 0 && ATexto.at(ATamanho - 1).isHighSurrogate())
        --ATamanho;
    return ATexto.left(ATamanho) + CReticencias;
}

int AlturaDoTexto(const QFontMetrics& AMetricas, const QString& ATexto)
{
    return AMetricas.boundingRect(QRect(0, 0, CLarguraTexto, 1 << 30), Qt::TextWordWrap | Qt::TextExpandTabs, ATexto)
        .height();
}

QScreen* TelaDe(QWidget* AParent)
{
    QScreen* tela = AParent ? AParent->screen() : nullptr;
    return tela ? tela : QGuiApplication::primaryScreen();
}

} // namespace

QString LimitarTextoExterno(const QString& ATexto, const QFont& AFonte, int AAlturaMaxima)
{
    QString texto = ATexto.size() > CLimiteCaracteres ? Cortado(ATexto, CLimiteCaracteres) : ATexto;
    const QFontMetrics metricas(AFonte);
    const int alturaTexto = qMax(AAlturaMaxima - CAlturaForaDoTexto, metricas.lineSpacing());
    if (AlturaDoTexto(metricas, texto) <= alturaTexto)
        return texto;
    // Many short lines: the longest beginning that still fits, found by halving.
    qsizetype cabe = 0;
    qsizetype naoCabe = qMin(ATexto.size(), CLimiteCaracteres);
    while (naoCabe - cabe > 1) {
        const qsizetype meio = (cabe + naoCabe) / 2;
        if (AlturaDoTexto(metricas, Cortado(ATexto, meio)) <= alturaTexto)
            cabe = meio;
        else
            naoCabe = meio;
    }
    return Cortado(ATexto, cabe);
}

std::unique_ptr<QMessageBox> CriarCaixaTextoExterno(QMessageBox::Icon AIcone, const QString& ATitulo,
                                                    const QString& ATexto, QMessageBox::StandardButtons ABotoes,
                                                    QWidget* AParent)
{
    auto caixa = std::make_unique<QMessageBox>(AIcone, QString(), QString(), ABotoes, AParent);
    const QScreen* tela = TelaDe(AParent);
    const int alturaMaxima = tela ? tela->availableGeometry().height() : 480;
    caixa->setWindowTitle(ATitulo.size() > CLimiteCaracteres ? Cortado(ATitulo, CLimiteCaracteres) : ATitulo);
    caixa->setTextFormat(Qt::PlainText);
    caixa->setText(LimitarTextoExterno(ATexto, caixa->font(), alturaMaxima));
    return caixa;
}
