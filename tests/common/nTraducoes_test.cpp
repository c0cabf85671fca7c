// The toolkit's texts in the user's language: the test runs under LANG=pt_BR.UTF-8 (see
// CMakeLists.txt) and loads the catalogues for the system's locale, as the launcher does.

#include "gui_test_main.h"
#include "nTraducoes_U.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QWebEnginePage>
#include <QtTest>

#include <cerrno>
#include <clocale>
#include <cstring>

#include <unistd.h>

class TestTraducoes : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void questionBoxSaysSimNao();
    void fileDialogSaysAbrirCancelar();
    void pageContextMenu_data();
    void pageContextMenu();
    void systemErrorTextsFollowTheLanguage();
};

void TestTraducoes::initTestCase()
{
    QCOMPARE(QLocale::system().name(), QStringLiteral("pt_BR"));
    QCOMPARE(nTraducoes::Carregar(QLocale::system()), 2); // Qt's own and the launcher's for the page
}

void TestTraducoes::questionBoxSaysSimNao()
{
    QMessageBox box(QMessageBox::Question, QString(), QStringLiteral("Continuar?"), QMessageBox::Yes | QMessageBox::No);
    box.show(); // the labels are set when the box is laid out
    QStringList labels;
    for (QMessageBox::StandardButton b : {QMessageBox::Yes, QMessageBox::No})
        labels << box.button(b)->text().remove(u'&');
    QCOMPARE(labels, (QStringList{QStringLiteral("Sim"), QStringLiteral("Não")}));
}

void TestTraducoes::fileDialogSaysAbrirCancelar()
{
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.show();
    auto* buttonBox = dialog.findChild<QDialogButtonBox*>();
    QVERIFY(buttonBox);
    QStringList labels;
    for (QAbstractButton* b : buttonBox->buttons())
        labels << b->text().remove(u'&');
    labels.sort();
    QCOMPARE(labels, (QStringList{QStringLiteral("Abrir"), QStringLiteral("Cancelar")}));
    dialog.reject();
}

void TestTraducoes::pageContextMenu_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("text");
    QTest::newRow("back") << int(QWebEnginePage::Back) << "Voltar";
    QTest::newRow("reload") << int(QWebEnginePage::Reload) << "Recarregar";
    QTest::newRow("cut") << int(QWebEnginePage::Cut) << "Recortar";
    QTest::newRow("copy") << int(QWebEnginePage::Copy) << "Copiar";
    QTest::newRow("paste") << int(QWebEnginePage::Paste) << "Colar";
    QTest::newRow("select all") << int(QWebEnginePage::SelectAll) << "Selecionar tudo";
    QTest::newRow("copy link") << int(QWebEnginePage::CopyLinkToClipboard) << "Copiar endereço do link";
    QTest::newRow("view source") << int(QWebEnginePage::ViewSource) << "Exibir código-fonte da página";
}

void TestTraducoes::pageContextMenu()
{
    QFETCH(int, action);
    QFETCH(QString, text);
    // The engine's menu entries are the page's actions, named by the engine's catalogue.
    QWebEnginePage page;
    QCOMPARE(page.action(QWebEnginePage::WebAction(action))->text(), text);
}

void TestTraducoes::systemErrorTextsFollowTheLanguage()
{
    // Only where the system has the language's texts: Debian keeps them apart from the locale.
    if (!std::setlocale(LC_MESSAGES, nullptr) || QByteArray(std::setlocale(LC_MESSAGES, nullptr)) == "C")
        QSKIP("the pt_BR locale is not installed on this system");
    QCOMPARE(QString::fromLocal8Bit(std::strerror(EACCES)), QStringLiteral("Permissão negada"));
}

PARVILON_GUI_TEST_MAIN(TestTraducoes)
#include "nTraducoes_test.moc"
