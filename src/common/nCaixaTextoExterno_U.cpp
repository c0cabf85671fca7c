#include "nCaixaTextoExterno_U.h"

std::unique_ptr<QMessageBox> CriarCaixaTextoExterno(QMessageBox::Icon _AIcone, const QString& _ATitulo,
                                                    const QString& _ATexto, QMessageBox::StandardButtons _ABotoes,
                                                    QWidget* _AParent)
{
    auto caixa = std::make_unique<QMessageBox>(_AIcone, _ATitulo, QString(), _ABotoes, _AParent);
    caixa->setTextFormat(Qt::PlainText);
    caixa->setText(_ATexto);
    return caixa;
}
