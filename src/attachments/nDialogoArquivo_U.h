#pragma once

// The open-file dialog of the file uploads. Qt reads a folder through UTF-8 names only and leaves
// out every file whose name holds other bytes (a Latin-1 name from an old system or a copied
// archive), whatever the locale; where file names are bytes this dialog lists those files too,
// by their readable names, and choosing one gives the path that the OS layer opens byte for byte.

#include <QFileDialog>
#include <QString>

class QAbstractItemView;
class QLineEdit;
class TnModeloNomesGuardados;

// Without Q_OBJECT on purpose: Qt offers the system's own dialog only to QFileDialog itself, and
// on Windows, whose names are always text, that dialog stays.
class TnDialogoArquivo : public QFileDialog {
public:
    TnDialogoArquivo(QWidget* ADono, const QString& ATitulo);

    // The chosen file once exec() was accepted.
    QString ArquivoEscolhido() const;

    void accept() override;

protected:
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override;
    void showEvent(QShowEvent* AEvento) override;

private:
    // The listed file, of those Qt leaves out, that the selection or the name field names; empty
    // when it names none of them.
    QString ArquivoGuardado() const;
    void EscolherGuardado();
    void SelecaoMudou();
    void AtualizarBotaoAbrir();
    QString PastaMostrada() const;
    void Lembrar(const QModelIndex& AIndice);
    void SelecionarLembrado();

    TnModeloNomesGuardados* FModelo = nullptr;
    QLineEdit* FNome = nullptr;
    QList<QAbstractItemView*> FVistas;
    // The added row the user went to last, by name: Qt's sorting drops its index.
    struct TnLembrado {
        QString Pasta;
        QString Nome;
        QString Legivel;
    } FIrPara;
    QString FEscolhido;
};
