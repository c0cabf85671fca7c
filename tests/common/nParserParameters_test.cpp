// Launch parameters: cutting the command line, reading keys, the key=value;... texts and the
// shared splitting function.

#include "nParvilonClasses_U.h"

#include "nTextoOs_U.h"
#include "os.h"

#include <QtTest>

#include <thread>
#include <vector>

class TestParserParameters : public QObject {
    Q_OBJECT

private slots:
    void cutsTheCommandLine_data();
    void cutsTheCommandLine();
    void argvRebuiltIsCutBack_data();
    void argvRebuiltIsCutBack();
    void getValue_data();
    void getValue();
    void getValueInteger_data();
    void getValueInteger();
    void temValores_data();
    void temValores();
    void getValorParametro_data();
    void getValorParametro();
    void strToStrArray_data();
    void strToStrArray();
    void readsFromManyThreads();
};

void TestParserParameters::cutsTheCommandLine_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("empty text, no argument") << "" << QStringList{};
    QTest::newRow("blanks only") << " \t " << QStringList{};
    QTest::newRow("runs of blanks and control characters are one separator")
        << QString("p\t\x01 a\r\n\x1F b") << QStringList{"p", "a", "b"};
    QTest::newRow("quoted run keeps its blanks and drops the quotes")
        << R"("C:\Program Files\p.exe" -Url "http://h/a b")"
        << QStringList{R"(C:\Program Files\p.exe)", "-Url", "http://h/a b"};
    QTest::newRow("quotes inside an argument") << R"(p ab"c d"e)" << QStringList{"p", "abc de"};
    QTest::newRow("quote left open runs to the end") << R"(p "a b)" << QStringList{"p", "a b"};
    QTest::newRow("empty quoted argument produces nothing") << R"(p "" x "")" << QStringList{"p", "x"};
    QTest::newRow("repeated empty pairs and blanks are skipped") << R"(p "" "" ""x)" << QStringList{"p", "x"};
    QTest::newRow("three quotes: a pair skipped, then an empty run") << R"(p """)" << QStringList{"p", ""};
    QTest::newRow("a doubled quote inside an argument is no escape") << R"(p a""b)" << QStringList{"p", "ab"};
    QTest::newRow("quoted blank is an argument") << R"(p " ")" << QStringList{"p", " "};
    QTest::newRow("nothing after a NUL") << QString("p a").append(QChar(0)).append(" b") << QStringList{"p", "a"};
    QTest::newRow("non-ASCII letters pass") << "p -Name João" << QStringList{"p", "-Name", "João"};
}

void TestParserParameters::cutsTheCommandLine()
{
    QFETCH(QString, commandLine);
    QFETCH(QStringList, arguments);
    TnParserParameters::SetarLinhaDeComando(commandLine);
    QCOMPARE(TnParserParameters::Argumentos(), arguments);
}

void TestParserParameters::argvRebuiltIsCutBack_data()
{
    QTest::addColumn<QStringList>("argv");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("name");

    QTest::newRow("blanks and tabs inside arguments survive")
        << QStringList{"/opt/p p/PParvilonApp", "-Name", "Maria da Silva", "-x\ty"}
        << QStringList{"/opt/p p/PParvilonApp", "-Name", "Maria da Silva", "-x\ty"} << "Maria da Silva";
    QTest::newRow("an empty argument produces no argument")
        << QStringList{"p", "-Name", "", "-Email", "x"} << QStringList{"p", "-Name", "-Email", "x"} << "d";
    QTest::newRow("non-ASCII text") << QStringList{"p", "-Name", "João Ação €"}
                                    << QStringList{"p", "-Name", "João Ação €"} << "João Ação €";
    QTest::newRow("a quote inside an argument is dropped and swallows nothing")
        << QStringList{"p", "-Name", R"(Maria "M. Silva)", "-Email", "x"}
        << QStringList{"p", "-Name", "Maria M. Silva", "-Email", "x"} << "Maria M. Silva";
    QTest::newRow("an argument of quotes only produces no argument")
        << QStringList{"p", "-Name", R"(")", "-Email", "x"} << QStringList{"p", "-Name", "-Email", "x"} << "d";
}

void TestParserParameters::argvRebuiltIsCutBack()
{
    QFETCH(QStringList, argv);
    QFETCH(QStringList, arguments);
    QFETCH(QString, name);
    std::vector<QByteArray> utf8;
    for (const QString& a : argv)
        utf8.push_back(a.toUtf8());
    std::vector<char*> pointers;
    for (QByteArray& a : utf8)
        pointers.push_back(a.data());
    TnParserParameters::SetarLinhaDeComando(nTextoOs::DeOs(os::commandLineText(int(pointers.size()), pointers.data())));
    QCOMPARE(TnParserParameters::Argumentos(), arguments);
    QCOMPARE(TnParserParameters::GetValue("Name", "d"), name);
}

void TestParserParameters::getValue_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("fallback");
    QTest::addColumn<QString>("value");

    QTest::newRow("key in another case, quoted value with a blank kept as given") << R"(p -URL "Http://Host/A B ")"
                                                                                  << "Url"
                                                                                  << "d"
                                                                                  << "Http://Host/A B ";
    QTest::newRow("key followed by a key is absent there") << "p -Name -Email x"
                                                           << "Name"
                                                           << "d"
                                                           << "d";
    QTest::newRow("the next key still reads its value") << "p -Name -Email x"
                                                        << "Email"
                                                        << "d"
                                                        << "x";
    QTest::newRow("an empty pair gives no argument") << R"(p -Name "" -Email x)"
                                                     << "Name"
                                                     << "d"
                                                     << "d";
    QTest::newRow("an empty pair before the value") << R"(p -Name "" Maria)"
                                                    << "Name"
                                                    << "d"
                                                    << "Maria";
    QTest::newRow("first usable occurrence wins") << "p -Url a -Url b"
                                                  << "Url"
                                                  << ""
                                                  << "a";
    QTest::newRow("first occurrence without value is skipped") << "p -Url -Url b"
                                                               << "Url"
                                                               << ""
                                                               << "b";
    QTest::newRow("key as the last argument takes the default") << "p -Url"
                                                                << "Url"
                                                                << "d"
                                                                << "d";
    QTest::newRow("a value cannot begin with a hyphen") << "p -NroSegundosExpira -5"
                                                        << "NroSegundosExpira"
                                                        << "10"
                                                        << "10";
    QTest::newRow("key=value does not match") << "p -url=abc"
                                              << "url"
                                              << "d"
                                              << "d";
    QTest::newRow("slash does not match") << "p /url abc"
                                          << "url"
                                          << "d"
                                          << "d";
    QTest::newRow("double hyphen does not match") << "p --Url abc"
                                                  << "Url"
                                                  << "d"
                                                  << "d";
    QTest::newRow("argument 0 never names a key") << "-Url x"
                                                  << "Url"
                                                  << "d"
                                                  << "d";
    QTest::newRow("argument 0 is never a value") << ""
                                                 << "Url"
                                                 << "d"
                                                 << "d";
    QTest::newRow("only ASCII letters are folded") << "p -NOMÉ x"
                                                   << "nomé"
                                                   << "d"
                                                   << "d";
    QTest::newRow("value keeps its letter case") << "p -servico_tipo Novo"
                                                 << "SERVICO_TIPO"
                                                 << ""
                                                 << "Novo";
    QTest::newRow("missing key") << "p -Url a"
                                 << "Name"
                                 << ""
                                 << "";
}

void TestParserParameters::getValue()
{
    QFETCH(QString, commandLine);
    QFETCH(QString, name);
    QFETCH(QString, fallback);
    QFETCH(QString, value);
    TnParserParameters::SetarLinhaDeComando(commandLine);
    QCOMPARE(TnParserParameters::GetValue(name, fallback), value);
}

void TestParserParameters::getValueInteger_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<int>("value");

    QTest::newRow("a number") << "p -VersaoIEMinima 9" << 9;
    QTest::newRow("absent gives the default") << "p" << 11;
    QTest::newRow("not a number gives the default") << "p -VersaoIEMinima onze" << 11;
    QTest::newRow("a number with letters after it") << "p -VersaoIEMinima 9a" << 11;
    QTest::newRow("negative cannot be passed") << "p -VersaoIEMinima -9" << 11;
    QTest::newRow("out of 32-bit range") << "p -VersaoIEMinima 4294967296" << 11;
}

void TestParserParameters::getValueInteger()
{
    QFETCH(QString, commandLine);
    QFETCH(int, value);
    TnParserParameters::SetarLinhaDeComando(commandLine);
    QCOMPARE(TnParserParameters::GetValueInteger("VersaoIEMinima", 11), value);
}

void TestParserParameters::temValores_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<QString>("names");
    QTest::addColumn<bool>("has");

    const QString all = "p -Url u -IDAplicativo i -Name n -Email e -OrganizationCodeReference o";
    QTest::newRow("all five given") << all << "Url;IDAplicativo;Name;Email;OrganizationCodeReference" << true;
    QTest::newRow("one missing") << "p -Url u"
                                 << "Url;Name" << false;
    QTest::newRow("a blank after the separator is part of the key") << "p -Url u -Name n"
                                                                    << "Url; Name" << false;
    QTest::newRow("a key without a usable value") << "p -Url -Name n"
                                                  << "Url;Name" << false;
    QTest::newRow("no names") << "p"
                              << "" << true;
}

void TestParserParameters::temValores()
{
    QFETCH(QString, commandLine);
    QFETCH(QString, names);
    QFETCH(bool, has);
    TnParserParameters::SetarLinhaDeComando(commandLine);
    QCOMPARE(TnParserParameters::TemValores(names), has);
}

void TestParserParameters::getValorParametro_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("dictionary");
    QTest::addColumn<QString>("value");

    QTest::newRow("key trimmed and upper-cased, value kept with its blank") << "ip"
                                                                            << "IP = 10.0.0.1;x=y"
                                                                            << " 10.0.0.1";
    QTest::newRow("an \"=\" in the value skips the entry") << "ip"
                                                           << "ip=a=b"
                                                           << "";
    QTest::newRow("first equal entry wins") << "ip"
                                            << "ip=1;ip=2"
                                            << "1";
    QTest::newRow("entries without \"=\" are skipped") << "ip"
                                                       << "ip;ip=2"
                                                       << "2";
    QTest::newRow("missing key") << "ip"
                                 << "x=y"
                                 << "";
    QTest::newRow("empty text") << "ip"
                                << ""
                                << "";
    QTest::newRow("the asked key is trimmed too") << " Ip\t"
                                                  << "ip=3"
                                                  << "3";
    QTest::newRow("a quoted entry may hold the separator") << "ip"
                                                           << R"("ip=1;2";x=y)"
                                                           << "1;2";
    QTest::newRow("a quoted value may hold an \"=\"") << "ip"
                                                      << R"(ip="a=b")"
                                                      << "a=b";
    QTest::newRow("empty value") << "ip"
                                 << "ip=;x=y"
                                 << "";
    QTest::newRow("non-breaking space is not trimmed") << "ip" << QString("ip\u00A0=4") << "";
}

void TestParserParameters::getValorParametro()
{
    QFETCH(QString, key);
    QFETCH(QString, dictionary);
    QFETCH(QString, value);
    QCOMPARE(TnParvilonUtils::GetValorParametro(key, dictionary), value);
}

void TestParserParameters::strToStrArray_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("items");

    QTest::newRow("empty text gives no element") << "" << QStringList{};
    QTest::newRow("separator alone gives two empty elements") << ";" << QStringList{"", ""};
    QTest::newRow("trailing separator gives an empty last element") << "a;b;" << QStringList{"a", "b", ""};
    QTest::newRow("leading separator gives an empty first element") << ";a" << QStringList{"", "a"};
    QTest::newRow("double separator gives an empty element") << "a;;b" << QStringList{"a", "", "b"};
    QTest::newRow("blanks are ordinary characters") << " a ; b " << QStringList{" a ", " b "};
    QTest::newRow("quoted element keeps the separator") << R"("a;b";c)" << QStringList{"a;b", "c"};
    QTest::newRow("doubled quote stands for one") << R"("say ""hi""";x)" << QStringList{R"(say "hi")", "x"};
    QTest::newRow("missing closing quote runs to the end") << R"("a;b)" << QStringList{"a;b"};
    QTest::newRow("text after the closing quote is an element of its own") << R"("a"b;c)" << QStringList{"a", "b", "c"};
    QTest::newRow("closing quote then trailing separator") << R"("a";)" << QStringList{"a", ""};
    QTest::newRow("quote inside an unquoted element is ordinary") << R"(a"b;c")" << QStringList{R"(a"b)", R"(c")"};
    QTest::newRow("empty quoted element") << R"("";x)" << QStringList{"", "x"};
    QTest::newRow("blank before a quote makes it unquoted") << R"( "a;b")" << QStringList{R"( "a)", R"(b")"};
}

void TestParserParameters::strToStrArray()
{
    QFETCH(QString, text);
    QFETCH(QStringList, items);
    QCOMPARE(TnParvilonUtils::StrToStrArray(text, u';'), items);
}

void TestParserParameters::readsFromManyThreads()
{
    TnParserParameters::SetarLinhaDeComando(R"(p -Url "http://h/a b" -Name Maria)");
    std::vector<std::thread> readers;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([&] {
            for (int i = 0; i < 2000; ++i)
                if (TnParserParameters::GetValue("Url") != "http://h/a b"
                    || TnParserParameters::GetValue("name") != "Maria")
                    ++wrong;
        });
    for (auto& reader : readers)
        reader.join();
    QCOMPARE(wrong.load(), 0);
}

QTEST_GUILESS_MAIN(TestParserParameters)
#include "nParserParameters_test.moc"
