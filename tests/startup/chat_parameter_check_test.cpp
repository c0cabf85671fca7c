// The chat request's parameter check: what the user is told when the required keys are missing.

#include "nParvilonClasses_U.h"
#include "nRequestHandlers_U.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

class ChatParameterCheckTest : public QObject {
    Q_OBJECT

private slots:
    void missingKeysShowOneMessageAndNoWindow_data();
    void missingKeysShowOneMessageAndNoWindow();
};

void ChatParameterCheckTest::missingKeysShowOneMessageAndNoWindow_data()
{
    QTest::addColumn<QString>("linha");
    QTest::addColumn<QString>("texto");
    const QString semChaves = QStringLiteral("\"prog\" -Url 127.0.0.1:9 -Name Maria");
    QTest::newRow("plain check") << semChaves << "Operação inválida";
    QTest::newRow("debug mode in any letter case")
        << semChaves + QStringLiteral(" -MODO_DEBUG TrUe")
        << "Verifique parâmetros obrigatórios: Url;IDAplicativo;Name;Email;OrganizationCodeReference";
    QTest::newRow("debug mode off") << semChaves + QStringLiteral(" -MODO_DEBUG false") << "Operação inválida";
}

void ChatParameterCheckTest::missingKeysShowOneMessageAndNoWindow()
{
    QFETCH(QString, linha);
    QFETCH(QString, texto);
    TnParserParameters::SetarLinhaDeComando(linha);

    QStringList vistos;
    QMessageBox::Icon icone = QMessageBox::Critical;
    QStringList botoes;
    bool janelaVisivel = false;
    QTimer responder;
    connect(&responder, &QTimer::timeout, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        for (QWidget* w : QApplication::topLevelWidgets())
            janelaVisivel = janelaVisivel || (w != box && w->isVisible());
        vistos << box->text();
        icone = box->icon();
        botoes.clear();
        for (QAbstractButton* b : box->buttons())
            botoes << b->text();
        box->buttons().first()->click();
    });
    responder.start(10);

    TnChatRequestHandler handler;
    handler.Exec();
    QCOMPARE(vistos, QStringList{texto});
    QCOMPARE(icone, QMessageBox::NoIcon);
    QCOMPARE(botoes, QStringList{QStringLiteral("OK")});
    QVERIFY(!janelaVisivel);
}

QTEST_MAIN(ChatParameterCheckTest)
#include "chat_parameter_check_test.moc"
