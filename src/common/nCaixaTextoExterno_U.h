#pragma once

// Message boxes whose text or title comes from outside the program: the page, the service, a
// file, an error's message. Qt would guess that such a text is markup and render it, links
// included; these boxes show it exactly as it is.

#include <QMessageBox>

#include <memory>

std::unique_ptr<QMessageBox> CriarCaixaTextoExterno(QMessageBox::Icon _AIcone, const QString& _ATitulo,
                                                    const QString& _ATexto,
                                                    QMessageBox::StandardButtons _ABotoes = QMessageBox::NoButton,
                                                    QWidget* _AParent = nullptr);
