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
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<QString>("text");
    const QString withoutKeys = QStringLiteral("\"prog\" -Url 127.0.0.1:9 -Name Maria");
    QTest::newRow("plain check") << withoutKeys << "Operação inválida";
    QTest::newRow("debug mode in any letter case")
        << withoutKeys + QStringLiteral(" -MODO_DEBUG TrUe")
        << "Verifique parâmetros obrigatórios: Url;IDAplicativo;Name;Email;OrganizationCodeReference";
    QTest::newRow("debug mode off") << withoutKeys + QStringLiteral(" -MODO_DEBUG false") << "Operação inválida";
}

void ChatParameterCheckTest::missingKeysShowOneMessageAndNoWindow()
{
    QFETCH(QString, commandLine);
    QFETCH(QString, text);
    TnParserParameters::SetarLinhaDeComando(commandLine);

    QStringList shownTexts;
    QMessageBox::Icon icon = QMessageBox::Critical;
    QStringList buttons;
    bool windowVisible = false;
    QTimer answerer;
    connect(&answerer, &QTimer::timeout, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        for (QWidget* w : QApplication::topLevelWidgets())
            windowVisible = windowVisible || (w != box && w->isVisible());
        shownTexts << box->text();
        icon = box->icon();
        buttons.clear();
        for (QAbstractButton* b : box->buttons())
            buttons << b->text();
        box->buttons().first()->click();
    });
    answerer.start(10);

    TnChatRequestHandler handler;
    handler.Exec();
    QCOMPARE(shownTexts, QStringList{text});
    QCOMPARE(icon, QMessageBox::NoIcon);
    QCOMPARE(buttons, QStringList{QStringLiteral("OK")});
    QVERIFY(!windowVisible);
}

QTEST_MAIN(ChatParameterCheckTest)
#include "chat_parameter_check_test.moc"
