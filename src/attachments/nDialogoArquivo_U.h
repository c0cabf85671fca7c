#pragma once

// The open-file dialog of the file uploads. Qt reads a folder through UTF-8 names only and leaves
// out every file whose name holds other bytes (a Latin-1 name from an old system or a copied
// archive), whatever the locale; where file names are bytes this dialog lists those files and
// folders too, by their readable names, enters such folders, and choosing a file gives the path
// that the OS layer opens byte for byte.

#include <QFileDialog>
#include <QString>

class QAbstractButton;
class QAbstractItemView;
class QAction;
class QCompleter;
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
    void done(int AResultado) override;

protected:
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override;
    void showEvent(QShowEvent* AEvento) override;

private:
    // What the name field or the selection names among the entries Qt cannot give: a file to choose
    // or a folder to enter; empty when it names none of them.
    struct TnAlvo {
        QString Caminho;
        bool Pasta = false;
    };
    TnAlvo Alvo() const;
    // Chooses a file row, or enters a folder row, of those Qt cannot give.
    void EscolherGuardado(const QModelIndex& AIndice);
    // Going into a folder from the one shown, where Back comes back to.
    void Entrar(const QString& ACaminho);
    void IrPara(const QString& ACaminho);
    void MostrarRaiz(const QModelIndex& ARaiz);
    // Qt shows a folder of its own again.
    void DeixarGuardada();
    void Subir();
    void Voltar();
    // Shows the folder of this dialog's own again after the model lost its index.
    void ManterPasta();
    void SelecaoMudou();
    void AtualizarBotaoAbrir();
    QString PastaMostrada() const;
    void Lembrar(const QModelIndex& AIndice);
    void SelecionarLembrado();

    TnModeloNomesGuardados* FModelo = nullptr;
    QLineEdit* FNome = nullptr;
    QList<QAbstractItemView*> FVistas;
    QAbstractButton* FSubir = nullptr;
    QAbstractButton* FVoltarBotao = nullptr;
    QAction* FSubirAcao = nullptr;
    QAbstractButton* FNovaPasta = nullptr;
    // The row the user went to last, by name: Qt's sorting drops its index.
    struct TnLembrado {
        QString Pasta;
        QString Nome;
        QString Legivel;
        bool EhPasta = false;
    } FIrPara;
    // The folder shown when Qt cannot reach it (a name above or its own is not UTF-8), with the
    // kept bytes; empty while Qt shows a folder of its own. Qt's model stays on the folder it showed
    // last, and its navigation buttons are this dialog's meanwhile.
    QString FGuardada;
    QStringList FVoltar; // where Back goes, the latest last
    QCompleter* FCompletar = nullptr;
    bool FNovaPastaHabilitada = false;
    QString FEscolhido;
};
