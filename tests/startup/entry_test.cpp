// The entry's Windows version gate over product names, and the address it hands to the
// default browser when the system is refused.

#include "fake_default_browser.h"
#include "nParvilonClasses_U.h"
#include "nParvilonEnderecos_U.h"
#include "nVersaoWindows_U.h"
#include "nTextoOs_U.h"
#include "os.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class EntryTest : public QObject {
    Q_OBJECT

private slots:
    void testEhVersaoWindowsSuportada_data();
    void testEhVersaoWindowsSuportada();
    void testRefusalWarning();
    void testAbrirNoNavegadorPadrao_data();
    void testAbrirNoNavegadorPadrao();
};

void EntryTest::testEhVersaoWindowsSuportada_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("supported");

    const auto windows = [](unsigned major, unsigned minor, bool workstation, bool x64) {
        os::WindowsVersion v;
        v.major = major;
        v.minor = minor;
        v.workstation = workstation;
        v.x64 = x64;
        return nTextoOs::DeOs(os::productNameFromVersion(v));
    };
    QTest::newRow("5.1 Windows XP") << windows(5, 1, true, false) << false;
    QTest::newRow("5.2 x64 workstation, XP x64") << windows(5, 2, true, true) << false;
    QTest::newRow("6.0 workstation, Vista") << windows(6, 0, true, false) << false;
    QTest::newRow("5.0 Windows 2000") << windows(5, 0, true, false) << true;
    QTest::newRow("5.2 server, Server 2003") << windows(5, 2, false, false) << true;
    QTest::newRow("6.0 server, Server 2008") << windows(6, 0, false, true) << true;
    QTest::newRow("6.1 Windows 7") << windows(6, 1, true, true) << true;
    QTest::newRow("6.2 Windows 8") << windows(6, 2, true, true) << true;
    QTest::newRow("10.0 Windows 10") << windows(10, 0, true, true) << true;
    QTest::newRow("capitals are lowered") << "MICROSOFT WINDOWS XP" << false;
    QTest::newRow("vista in mixed case") << "Windows ViStA Home" << false;
    QTest::newRow("any xp in the name is refused") << "Windows Expert" << false;
    QTest::newRow("a Linux name") << "Debian GNU/Linux 12 (bookworm)" << true;
    QTest::newRow("empty name") << "" << true;
}

void EntryTest::testEhVersaoWindowsSuportada()
{
    QFETCH(QString, name);
    QFETCH(bool, supported);
    QCOMPARE(EhVersaoWindowsSuportada(name), supported);
}

void EntryTest::testRefusalWarning()
{
    // The tests' stand-in for an old system's name; No opens nothing, so no opener is needed.
    qputenv("PARVILON_TEST_PRODUCT_NAME", "Microsoft Windows XP");
    const auto restore = qScopeGuard([] { qunsetenv("PARVILON_TEST_PRODUCT_NAME"); });
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QTimer answerer;
    connect(&answerer, &QTimer::timeout, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        text = box->text();
        icon = box->icon();
        box->button(QMessageBox::No)->click();
    });
    answerer.start(10);
    QVERIFY(!ValidarVersaoWindows());
    QCOMPARE(text,
             QStringLiteral("Este aplicativo não pode ser executado pois necessita do Windows 7 ou superior.\n"
                            "Deseja abrir o atendimento diretamente em seu navegador padrão?"));
    QCOMPARE(icon, QMessageBox::Warning);
}

void EntryTest::testAbrirNoNavegadorPadrao_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<QString>("address");

    const QString chat =
        QStringLiteral("\"prog\" \"-Url\" \"atendimento.example.com\" \"-IDAplicativo\" \"12\" \"-Name\" \"Ana\" "
                       "\"-Email\" \"ana@example.com\" \"-OrganizationCodeReference\" \"77\"");
    QTest::newRow("novo: the bare service address, with http://")
        << chat + QStringLiteral(" \"-servico_tipo\" \"novo\"") << "http://atendimento.example.com";
    QTest::newRow("any service kind takes the same path")
        << chat + QStringLiteral(" \"-servico_tipo\" \"outro\"") << "http://atendimento.example.com";
    QTest::newRow("a scheme already given is kept")
        << QStringLiteral("\"prog\" \"-Url\" \"https://a.example.com/x\" \"-servico_tipo\" \"listar\"")
        << "https://a.example.com/x";
    QTest::newRow("no service kind: the chat address") << chat << "chat";
}

void EntryTest::testAbrirNoNavegadorPadrao()
{
    QFETCH(QString, commandLine);
    QFETCH(QString, address);

    const test_support::FakeDefaultBrowser browser;

    TnParserParameters::SetarLinhaDeComando(commandLine);
    if (address == QLatin1String("chat")) {
        address = TnParvilonUtils::MontarUrlChat(true);
        QVERIFY(address.startsWith(QLatin1String("http://atendimento.example.com")));
        QVERIFY(address.contains(QLatin1String("Name=Ana")));
    }

    AbrirNoNavegadorPadrao();
    QTRY_COMPARE_WITH_TIMEOUT(browser.Opened(), QStringList{address}, 30000);
}

QTEST_MAIN(EntryTest)
#include "entry_test.moc"
