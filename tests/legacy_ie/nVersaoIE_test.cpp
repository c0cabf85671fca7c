#include "nParvilonClasses_U.h"
#include "nVersaoIE_U.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {
QString CommandLineWith(const QString& AMinimum)
{
    return AMinimum.isNull() ? QStringLiteral("\"app\"")
                             : QStringLiteral("\"app\" \"-VersaoIEMinima\" \"%1\"").arg(AMinimum);
}
} // namespace

class TestVersaoIE : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { TnParserParameters::SetarLinhaDeComando(CommandLineWith(QString())); }

    void versaoDosValoresDoRegistro_data()
    {
        QTest::addColumn<QString>("svcVersion");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("expected");
        QTest::newRow("svcVersion wins") << "11.0.19041.1"
                                         << "9.11.19041.1"
                                         << "11.0.19041.1";
        QTest::newRow("no svcVersion: Version") << ""
                                                << "9.0.8112.16421"
                                                << "9.0.8112.16421";
        QTest::newRow("blank svcVersion counts as missing") << " \t "
                                                            << "9.0.8112.16421"
                                                            << "9.0.8112.16421";
        QTest::newRow("both trimmed") << "  11.0.9600.18376 \t"
                                      << ""
                                      << "11.0.9600.18376";
        QTest::newRow("Version trimmed") << ""
                                         << " 8.0.6001.18702 "
                                         << "8.0.6001.18702";
        QTest::newRow("nothing: 0") << ""
                                    << ""
                                    << "0";
        QTest::newRow("only blanks: 0") << "  "
                                        << "\t"
                                        << "0";
    }
    void versaoDosValoresDoRegistro()
    {
        QFETCH(QString, svcVersion);
        QFETCH(QString, version);
        QFETCH(QString, expected);
        QCOMPARE(TnParvilonUtils::EscolherVersaoIE(svcVersion, version), expected);
    }

    void versaoPrincipal_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("major");
        QTest::newRow("IE 11") << "11.0.19041.1" << 11;
        QTest::newRow("IE 9") << "9.0.8112.16421" << 9;
        QTest::newRow("no dot") << "10" << 10;
        QTest::newRow("none found") << "0" << 0;
        QTest::newRow("first piece not a number") << "x11.0.1" << 0;
        QTest::newRow("first piece empty") << ".11" << 0;
        QTest::newRow("first piece with a fraction sign") << "11,5.1" << 0;
    }
    void versaoPrincipal()
    {
        QFETCH(QString, version);
        QFETCH(int, major);
        QCOMPARE(TnParvilonUtils::GetIEVersionPrincipal(version), major);
    }

    void semRegistroNaoHaVersao()
    {
        QCOMPARE(TnParvilonUtils::GetIEVersion(), QStringLiteral("0"));
        QCOMPARE(TnParvilonUtils::GetIEVersionPrincipal(), 0);
    }

    void versaoMinima_data()
    {
        QTest::addColumn<QString>("parameter");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<bool>("below");
#ifdef _WIN32
        const bool noIE = true; // a missing Internet Explorer is below every minimum above 0
#else
        const bool noIE = false; // where Internet Explorer does not exist the gate never refuses
#endif
        QTest::newRow("absent: 11") << QString() << 11 << noIE;
        QTest::newRow("empty value: 11") << "" << 11 << noIE;
        QTest::newRow("0 lets every computer pass") << "0" << 0 << false;
        QTest::newRow("1") << "1" << 1 << noIE;
        QTest::newRow("8") << "8" << 8 << noIE;
        QTest::newRow("above any version") << "99" << 99 << noIE;
    }
    void versaoMinima()
    {
        QFETCH(QString, parameter);
        QFETCH(int, minimum);
        QFETCH(bool, below);
        TnParserParameters::SetarLinhaDeComando(CommandLineWith(parameter));
        QCOMPARE(TnParvilonUtils::GetVersaoIEMinima(), minimum);
        QCOMPARE(TnParvilonUtils::EhNavegadorInternetExplorerVersaoInferior(), below);
    }

    void versaoMinimaQueNaoEhInteiroEhErro_data()
    {
        QTest::addColumn<QString>("parameter");
        QTest::newRow("letters") << "onze";
        QTest::newRow("fraction") << "8.5";
        QTest::newRow("beyond int") << "99999999999";
    }
    void versaoMinimaQueNaoEhInteiroEhErro()
    {
        QFETCH(QString, parameter);
        TnParserParameters::SetarLinhaDeComando(CommandLineWith(parameter));
        try {
            TnParvilonUtils::GetVersaoIEMinima();
            QFAIL("no conversion error");
        } catch (const EParvilonError& e) {
            QVERIFY2(e.Message().contains(QStringLiteral("'%1'").arg(parameter)), qPrintable(e.Message()));
            QVERIFY(e.Message().contains(QStringLiteral("VersaoIEMinima")));
        }
        QVERIFY_THROWS_EXCEPTION(EParvilonError, TnParvilonUtils::EhNavegadorInternetExplorerVersaoInferior());
    }

    void mensagem_data()
    {
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("major");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("expected");
        const QString head = QStringLiteral(
            "Este aplicativo não pode ser executado pois necessita do software Internet Explorer (versão %1 ou "
            "superior).\r\nDeseja abrir o atendimento diretamente em seu navegador padrão?\r\n");
        QTest::newRow("IE 9 below 11: current version line")
            << 11 << 9 << "9.0.8112.16421" << head.arg(11) + "Versão IE atual: 9.0.8112.16421";
        QTest::newRow("no IE: no current version line") << 11 << 0 << "0" << head.arg(11);
        QTest::newRow("unreadable major: no line") << 8 << 0 << "x.1" << head.arg(8);
    }
    void mensagem()
    {
        QFETCH(int, minimum);
        QFETCH(int, major);
        QFETCH(QString, version);
        QFETCH(QString, expected);
        QCOMPARE(TnParvilonUtils::MontarMensagemIEVersaoInferior(minimum, major, version), expected);
    }

    void avisoRespondidoPeloUsuario_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("result");
        QTest::newRow("Yes") << "Yes" << 6;
        QTest::newRow("No") << "No" << 7;
        QTest::newRow("closed with Escape") << "Escape" << 7;
    }
    void avisoRespondidoPeloUsuario()
    {
        QFETCH(QString, answer);
        QFETCH(int, result);
        TnParserParameters::SetarLinhaDeComando(CommandLineWith("12"));
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        bool answered = false;
        QTimer answerer;
        answerer.setInterval(20);
        connect(&answerer, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || answered)
                return;
            answered = true;
            text = box->text();
            icon = box->icon();
            if (answer == "Escape") {
                QTest::keyClick(box, Qt::Key_Escape);
                return;
            }
            for (QAbstractButton* b : box->buttons())
                if (box->standardButton(b) == (answer == "Yes" ? QMessageBox::Yes : QMessageBox::No))
                    b->click();
        });
        answerer.start();
        QCOMPARE(TnParvilonUtils::PromptIEVersaoInferior(), result);
        QVERIFY(answered);
        QCOMPARE(icon, QMessageBox::Warning);
        QCOMPARE(text, TnParvilonUtils::MontarMensagemIEVersaoInferior(12, 0, "0"));
    }
};

QTEST_MAIN(TestVersaoIE)
#include "nVersaoIE_test.moc"
