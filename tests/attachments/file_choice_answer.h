#pragma once

// The test's answer to the next file dialog, given as a user would.

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <memory>

// How the test answers the next file dialog: a path typed in, or a cancel. The answer stops
// waiting when it is dropped.
struct RespostaDialogo {
    QString Titulo;
    QStringList Filtros;
    QString Extensao;
    QWidget* Dono = nullptr;
    bool Visto = false;
    QTimer Timer;
};

inline std::unique_ptr<RespostaDialogo> ResponderEscolha(const QString& APath)
{
    auto resposta = std::make_unique<RespostaDialogo>();
    RespostaDialogo* r = resposta.get();
    QObject::connect(&r->Timer, &QTimer::timeout, [r, APath] {
        auto* dialogo = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialogo || !dialogo->isVisible())
            return;
        r->Timer.stop();
        r->Visto = true;
        r->Titulo = dialogo->windowTitle();
        r->Filtros = dialogo->nameFilters();
        r->Extensao = dialogo->defaultSuffix();
        r->Dono = dialogo->parentWidget();
        if (APath.isEmpty()) {
            dialogo->reject();
            return;
        }
        // Typed into the name field and confirmed, as a user would.
        auto* nome = dialogo->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        nome->setText(APath);
        QTest::keyClick(nome, Qt::Key_Return);
    });
    r->Timer.start(10);
    return resposta;
}
