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

QString Cortado(const QString& _ATexto, qsizetype _ATamanho)
{
    // Never half of a character that takes two code units.
    if (_ATamanho > 0 && _ATexto.at(_ATamanho - 1).isHighSurrogate())
        --_ATamanho;
    return _ATexto.left(_ATamanho) + CReticencias;
}

int AlturaDoTexto(const QFontMetrics& _AMetricas, const QString& _ATexto)
{
    return _AMetricas.boundingRect(QRect(0, 0, CLarguraTexto, 1 << 30), Qt::TextWordWrap | Qt::TextExpandTabs, _ATexto)
        .height();
}

QScreen* TelaDe(QWidget* _AParent)
{
    QScreen* tela = _AParent ? _AParent->screen() : nullptr;
    return tela ? tela : QGuiApplication::primaryScreen();
}

} // namespace

QString LimitarTextoExterno(const QString& _ATexto, const QFont& _AFonte, int _AAlturaMaxima)
{
    QString texto = _ATexto.size() > CLimiteCaracteres ? Cortado(_ATexto, CLimiteCaracteres) : _ATexto;
    const QFontMetrics metricas(_AFonte);
    const int alturaTexto = qMax(_AAlturaMaxima - CAlturaForaDoTexto, metricas.lineSpacing());
    if (AlturaDoTexto(metricas, texto) <= alturaTexto)
        return texto;
    // Many short lines: the longest beginning that still fits, found by halving.
    qsizetype cabe = 0;
    qsizetype naoCabe = qMin(_ATexto.size(), CLimiteCaracteres);
    while (naoCabe - cabe > 1) {
        const qsizetype meio = (cabe + naoCabe) / 2;
        if (AlturaDoTexto(metricas, Cortado(_ATexto, meio)) <= alturaTexto)
            cabe = meio;
        else
            naoCabe = meio;
    }
    return Cortado(_ATexto, cabe);
}

std::unique_ptr<QMessageBox> CriarCaixaTextoExterno(QMessageBox::Icon _AIcone, const QString& _ATitulo,
                                                    const QString& _ATexto, QMessageBox::StandardButtons _ABotoes,
                                                    QWidget* _AParent)
{
    auto caixa = std::make_unique<QMessageBox>(_AIcone, QString(), QString(), _ABotoes, _AParent);
    const QScreen* tela = TelaDe(_AParent);
    const int alturaMaxima = tela ? tela->availableGeometry().height() : 480;
    caixa->setWindowTitle(_ATitulo.size() > CLimiteCaracteres ? Cortado(_ATitulo, CLimiteCaracteres) : _ATitulo);
    caixa->setTextFormat(Qt::PlainText);
    caixa->setText(LimitarTextoExterno(_ATexto, caixa->font(), alturaMaxima));
    return caixa;
}
