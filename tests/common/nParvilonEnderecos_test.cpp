// Service addresses and the access token.

#include "nParvilonClasses_U.h"
#include "nParvilonEnderecos_U.h"

#include "nTextoOs_U.h"
#include "os.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

namespace {

const QString All = "p -Url h -IDAplicativo i -Name n -Email e -OrganizationCodeReference o";

// The seven fields of a generated token's plain text.
QStringList TokenFields(const QString& AToken)
{
    const QByteArray bytes = QByteArray::fromBase64(AToken.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    return nTextoOs::DeOs(os::fromAnsi(std::string_view(bytes.constData(), size_t(bytes.size())))).split(u'|');
}

struct TSeenBox {
    QString Text;
    QStringList Buttons;
    bool Seen = false;
};

// Answers the next modal message box with its OK button, noting what it showed.
void AnswerBoxWithOk(TSeenBox& ABox)
{
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, &ABox] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        ABox.Seen = true;
        ABox.Text = box->text();
        for (QAbstractButton* button : box->buttons())
            ABox.Buttons << button->text();
        box->button(QMessageBox::Ok)->click();
        timer->deleteLater();
    });
    timer->start(10);
}

} // namespace

class TestEnderecos : public QObject {
    Q_OBJECT

private slots:
    void ajustarUrlHttp_data();
    void ajustarUrlHttp();
    void montarUrlChat_data();
    void montarUrlChat();
    void origensDoServico_data();
    void origensDoServico();
    void servicoShowsKindThenBuildsAddress_data();
    void servicoShowsKindThenBuildsAddress();
    void servicoWithoutRequiredKeysRaises();
    void generatedTokenFields_data();
    void generatedTokenFields();
    void formatarDataToken_data();
    void formatarDataToken();
    void preencherAEsquerda_data();
    void preencherAEsquerda();
    void encodeUsesAnsiBytesAndStandardBase64();
};

void TestEnderecos::ajustarUrlHttp_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("adjusted");

    QTest::newRow("blanks trimmed, scheme added") << " \thost/x \r\n"
                                                  << "http://host/x";
    QTest::newRow("https in capitals kept") << "HTTPS://Host"
                                            << "HTTPS://Host";
    QTest::newRow("http kept") << "http://h"
                               << "http://h";
    QTest::newRow("ftp gets http in front") << "ftp://h"
                                            << "http://ftp://h";
    QTest::newRow("empty gives the scheme alone") << ""
                                                  << "http://";
    QTest::newRow("scheme without slashes is not a scheme") << "http:h"
                                                            << "http://http:h";
}

void TestEnderecos::ajustarUrlHttp()
{
    QFETCH(QString, url);
    QFETCH(QString, adjusted);
    QCOMPARE(TnParvilonUtils::AjustarUrlHttp(url), adjusted);
}

void TestEnderecos::montarUrlChat_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<QString>("address");

    const QString tail = "&StayConnected=false&EmptySubject=false&StartChat=false";
    QTest::newRow("login path from the four values, inserted as given")
        << R"(p -Url " srv.example/" -IDAplicativo app -Name "Ana Maria" -Email a@b -OrganizationCodeReference 7&x)"
        << "http://srv.example//ChatWidget/Login/app?Name=Ana Maria&Email=a@b&OrganizationCodeReference=7&x" + tail;
    QTest::newRow("token replaces the four values, no question mark")
        << "p -Url https://s -IDAplicativo app -Name n -token T0k+/="
        << "https://s/ChatWidget/Login/T0k+/=" + tail;
    QTest::newRow("nothing given leaves empty places")
        << "p"
        << "http:///ChatWidget/Login/?Name=&Email=&OrganizationCodeReference=" + tail;
    QTest::newRow("percent signs are not format places") << "p -Url h -token %1%s"
                                                         << "http://h/ChatWidget/Login/%1%s" + tail;
}

void TestEnderecos::montarUrlChat()
{
    QFETCH(QString, commandLine);
    QFETCH(QString, address);
    TnParserParameters::SetarLinhaDeComando(commandLine);
    QCOMPARE(TnParvilonUtils::MontarUrlChat(true), address);
    QCOMPARE(TnParvilonUtils::MontarUrlChat(false), address);
}

void TestEnderecos::origensDoServico_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<QStringList>("addresses");

    QTest::newRow("bare host: http, and https on the same host")
        << "p -Url srv.example/base" << QStringList{"http://srv.example/base", "https://srv.example/base"};
    QTest::newRow("port named: https keeps it")
        << "p -Url http://127.0.0.1:8080" << QStringList{"http://127.0.0.1:8080", "https://127.0.0.1:8080"};
    QTest::newRow("http's own port: https on its own")
        << "p -Url http://srv:80" << QStringList{"http://srv:80", "https://srv"};
    QTest::newRow("capitals: still http") << "p -Url HTTP://Srv" << QStringList{"http://srv", "https://srv"};
    QTest::newRow("https alone") << "p -Url https://srv:8443/x" << QStringList{"https://srv:8443/x"};
}

void TestEnderecos::origensDoServico()
{
    QFETCH(QString, commandLine);
    QFETCH(QStringList, addresses);
    TnParserParameters::SetarLinhaDeComando(commandLine);
    QStringList got;
    for (const QUrl& url : TnParvilonUtils::OrigensDoServico())
        got << url.toString();
    QCOMPARE(got, addresses);
}

void TestEnderecos::servicoShowsKindThenBuildsAddress_data()
{
    QTest::addColumn<QString>("service");
    QTest::newRow("service request page") << "novo";
    QTest::newRow("service list page") << "listar";
}

void TestEnderecos::servicoShowsKindThenBuildsAddress()
{
    QFETCH(QString, service);
    TnParserParameters::SetarLinhaDeComando(All + " -token abc+/=");
    TSeenBox seen;
    AnswerBoxWithOk(seen);
    const QString address = TnParvilonUtils::ValidarMontarUrlParvilonServico(service);
    QVERIFY(seen.Seen);
    QCOMPARE(seen.Text, service);
    QCOMPARE(seen.Buttons, QStringList{"OK"});
    QCOMPARE(address, "http://h/api/servicos/" + service + "?token=abc+/=");

    TnParserParameters::SetarLinhaDeComando(All + " -CodigoProduto 42");
    TSeenBox other;
    AnswerBoxWithOk(other);
    const QString before = TnParvilonUtils::FormatarDataToken(QDateTime::currentDateTime());
    const QString generated = TnParvilonUtils::ValidarMontarUrlParvilonServico(service);
    const QString after = TnParvilonUtils::FormatarDataToken(QDateTime::currentDateTime());
    const QString prefix = "http://h/api/servicos/" + service + "?token=";
    QVERIFY(generated.startsWith(prefix));
    const QStringList fields = TokenFields(generated.mid(prefix.size()));
    QCOMPARE(fields.size(), 7);
    QVERIFY(fields[0] == before || fields[0] == after);
    QCOMPARE(fields.mid(1), (QStringList{"42", "", "", "", "", "10"}));
}

void TestEnderecos::servicoWithoutRequiredKeysRaises()
{
    // The token alone does not satisfy the service page's check.
    TnParserParameters::SetarLinhaDeComando("p -Url h -IDAplicativo i -Name n -Email e -token t");
    TSeenBox seen;
    AnswerBoxWithOk(seen);
    try {
        TnParvilonUtils::ValidarMontarUrlParvilonServico("novo");
        QFAIL("no error raised");
    } catch (const EParvilonError& error) {
        QCOMPARE(error.Message(), QString("Operação inválida"));
    }
    QVERIFY(seen.Seen);
    QCOMPARE(seen.Text, QString("novo"));
}

void TestEnderecos::generatedTokenFields_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<QStringList>("fields");

    const QDateTime moment(QDate(2023, 3, 5), QTime(23, 59, 58));
    QTest::newRow("all six values")
        << R"(p -CodigoProduto 12 -NomeProdutoEVersao "Brenhal 5.1" -CnpjCliente 11.222.333/0001-81 )"
           R"(-EmailUsuario u@x.com -NomeUsuario "José Ação" -NroSegundosExpira 30)"
        << QStringList{"05/03/2023", "12", "Brenhal 5.1", "11.222.333/0001-81", "u@x.com", "José Ação", "30"};
    QTest::newRow("expiry absent gives 10, empty values keep their separators")
        << "p -NomeUsuario n" << QStringList{"05/03/2023", "", "", "", "", "n", "10"};
    QTest::newRow("a name outside the code page gets its replacement character")
        << "p -NomeUsuario Łukasz€" << QStringList{"05/03/2023", "", "", "", "", "?ukasz€", "10"};
    QTest::newRow("a bar inside a value is not escaped")
        << "p -CodigoProduto a|b" << QStringList{"05/03/2023", "a", "b", "", "", "", "", "10"};
}

void TestEnderecos::generatedTokenFields()
{
    QFETCH(QString, commandLine);
    QFETCH(QStringList, fields);
    TnParserParameters::SetarLinhaDeComando(commandLine);
    const QDateTime moment(QDate(2023, 3, 5), QTime(23, 59, 58));
    QCOMPARE(TokenFields(TnParvilonUtils::ResolverToken(moment, "dd/MM/yyyy")), fields);
}

void TestEnderecos::formatarDataToken_data()
{
    QTest::addColumn<QDate>("data");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("text");

    const QDate d(2023, 3, 5);
    QTest::newRow("dd/MM/yyyy") << d << "dd/MM/yyyy"
                                << "05/03/2023";
    QTest::newRow("d/M/yyyy gives the same") << d << "d/M/yyyy"
                                             << "05/03/2023";
    QTest::newRow("two-digit year padded to four") << d << "dd/MM/yy"
                                                   << "05/03/0023";
    QTest::newRow("month first kept in the system's order") << d << "M/d/yyyy"
                                                            << "03/05/2023";
    QTest::newRow("two-digit fields kept") << QDate(2024, 12, 31) << "d/M/yyyy"
                                           << "31/12/2024";
    QTest::newRow("no slash falls back to day/month/year") << d << "dd.MM.yyyy"
                                                           << "05/03/2023";
    QTest::newRow("two fields fall back to day/month/year") << d << "MM/yyyy"
                                                            << "05/03/2023";
    QTest::newRow("a fourth field is left out") << d << "dd/MM/yyyy/dd"
                                                << "05/03/2023";
}

void TestEnderecos::formatarDataToken()
{
    QFETCH(QDate, data);
    QFETCH(QString, format);
    QFETCH(QString, text);
    QCOMPARE(TnParvilonUtils::FormatarDataToken(QDateTime(data, QTime(12, 0)), format), text);
}

void TestEnderecos::preencherAEsquerda_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("pad");
    QTest::addColumn<QString>("result");

    QTest::newRow("padded to the width") << "5" << 2 << "0"
                                         << "05";
    QTest::newRow("already as wide") << "05" << 2 << "0"
                                     << "05";
    QTest::newRow("wider is not cut") << "2023" << 2 << "0"
                                      << "2023";
    QTest::newRow("empty text") << "" << 4 << "0"
                                << "0000";
    QTest::newRow("a longer pad never passes the width") << "1" << 4 << "ab"
                                                         << "ab1";
    QTest::newRow("empty pad leaves the text") << "1" << 4 << ""
                                               << "1";
}

void TestEnderecos::preencherAEsquerda()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QString, pad);
    QFETCH(QString, result);
    QCOMPARE(TnParvilonUtils::PreencherAEsquerda(text, width, pad), result);
}

void TestEnderecos::encodeUsesAnsiBytesAndStandardBase64()
{
    const QDateTime moment(QDate(2023, 3, 5), QTime(8, 0));
    QCOMPARE(TnParvilonUtils::ParvilonEncode("abc", moment, "dd/MM/yyyy"), QString("MDUvMDMvMjAyM3xhYmM="));
    // "é" is the one byte E9 in the code page.
    QCOMPARE(TnParvilonUtils::ParvilonEncode(QString::fromUtf8("é?>?"), moment, "dd/MM/yyyy"),
             QString::fromLatin1(QByteArray("05/03/2023|\xE9?>?").toBase64()));
}

QTEST_MAIN(TestEnderecos)
#include "nParvilonEnderecos_test.moc"
