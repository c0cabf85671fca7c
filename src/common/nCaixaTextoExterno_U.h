#pragma once

// Message boxes whose text or title comes from outside the program: the page, the service, a
// file, an error's message. Qt would guess that such a text is markup and render it, links
// included; these boxes show it exactly as it is, and bounded: past 2,000 characters the text is
// cut with "…", and cut further when its lines would make the box taller than the screen.

#include <QFont>
#include <QMessageBox>

#include <memory>

std::unique_ptr<QMessageBox> CriarCaixaTextoExterno(QMessageBox::Icon AIcone, const QString& ATitulo,
                                                    const QString& ATexto,
                                                    QMessageBox::StandardButtons ABotoes = QMessageBox::NoButton,
                                                    QWidget* AParent = nullptr);

// The text as such a box shows it, in a box at most `AAlturaMaxima` pixels high.
QString LimitarTextoExterno(const QString& ATexto, const QFont& AFonte, int AAlturaMaxima);
