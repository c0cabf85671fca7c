#include "nParvilonClasses_U.h"
#include "nWebBrowserLegado_U.h"

#include <QJSEngine>
#include <QTest>

#include <stdexcept>

namespace {

// A control whose document behaves as a browser's does: writing into a finished document
// starts a new one in its place, Close finishes it, and scripts run in a real script engine
// standing for the document's window.
class TWebBrowserFalso : public TnWebBrowser {
public:
    bool FDocumento = false;
    bool FDocumentoAoNavegar = true;
    bool FJanelaHtml = true;
    QString FConteudo;
    bool FEscrevendo = false;
    QJSEngine FJanela;

    bool TemDocumento() const override { return FDocumento; }
    void Navigate(const QString& AUrl) override
    {
        if (!FDocumentoAoNavegar || AUrl != QLatin1String("about:blank"))
            return;
        FDocumento = true;
        FConteudo.clear();
        FEscrevendo = false;
    }
    void ChamarMetodoDocumento(const QString& AMetodo, const QString& AArgumento) override
    {
        if (!FDocumento)
            throw std::runtime_error("no document");
        if (AMetodo == QLatin1String("Write")) {
            if (!FEscrevendo)
                FConteudo.clear();
            FEscrevendo = true;
            FConteudo += AArgumento;
        } else if (AMetodo == QLatin1String("Close")) {
            FEscrevendo = false;
        } else if (AMetodo != QLatin1String("Clear")) { // clear() does nothing in browsers
            throw std::runtime_error("no such method");
        }
    }
    bool TemJanelaDeDocumentoHtml() const override { return FDocumento && FJanelaHtml; }
    void ExecScript(const QString& ACodigo, const QString& ALinguagem) override
    {
        if (ALinguagem != QLatin1String("JavaScript"))
            throw std::runtime_error("unknown language");
        if (FJanela.evaluate(ACodigo).isError())
            throw std::runtime_error("script error");
    }
};

class TCacheGravador : public TnCacheInternet {
public:
    QStringList FEntradas;
    QStringList FPresas; // in use: deletion fails
    QStringList FExcluidas;
    QStringList FTentativas;

    void ParaCadaEntrada(const std::function<void(const QString&)>& AVisitar) override
    {
        const QStringList entradas = FEntradas;
        for (const QString& e : entradas)
            AVisitar(e);
    }
    bool ExcluirEntrada(const QString& AEnderecoOrigem) override
    {
        FTentativas << AEnderecoOrigem;
        if (FPresas.contains(AEnderecoOrigem))
            return false;
        FEntradas.removeOne(AEnderecoOrigem);
        FExcluidas << AEnderecoOrigem;
        return true;
    }
};

} // namespace

class TestWebBrowserLegado : public QObject {
    Q_OBJECT

private slots:
    void setHtml_data()
    {
        QTest::addColumn<bool>("temDocumento");
        QTest::addColumn<QString>("antes");
        QTest::newRow("no document: a blank one receives the HTML") << false << QString();
        QTest::newRow("a finished document is replaced") << true << QStringLiteral("<p>velho</p>");
    }
    void setHtml()
    {
        QFETCH(bool, temDocumento);
        QFETCH(QString, antes);
        TWebBrowserFalso browser;
        browser.FDocumento = temDocumento;
        browser.FConteudo = antes;
        TnParvilonUtils::SetHtmlWebBrowser(&browser, QStringLiteral("<p>Olá</p>"));
        QCOMPARE(browser.FConteudo, QStringLiteral("<p>Olá</p>"));
        QVERIFY(!browser.FEscrevendo);
        // Written again, the new HTML takes the old one's place.
        TnParvilonUtils::SetHtmlWebBrowser(&browser, QStringLiteral("<p>Novo</p>"));
        QCOMPARE(browser.FConteudo, QStringLiteral("<p>Novo</p>"));
    }

    void setHtmlSemDocumentoEhErroClaro()
    {
        TWebBrowserFalso browser;
        browser.FDocumentoAoNavegar = false;
        QVERIFY_THROWS_EXCEPTION(EParvilonError, TnParvilonUtils::SetHtmlWebBrowser(&browser, "<p/>"));
        QVERIFY(browser.FConteudo.isEmpty());
        TnParvilonUtils::SetHtmlWebBrowser(nullptr, "<p/>");
    }

    void execCommandJS_data()
    {
        QTest::addColumn<bool>("janelaHtml");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("resultado");
        QTest::newRow("HTML document with a window: the script runs there") << true << "resultado = 'fechado';"
                                                                            << "fechado";
        QTest::newRow("a failing script is ignored") << true << "resultado = 'antes'; throw new Error('x');"
                                                     << "antes";
        QTest::newRow("no HTML window: nothing runs") << false << "resultado = 'fechado';"
                                                      << "nada";
    }
    void execCommandJS()
    {
        QFETCH(bool, janelaHtml);
        QFETCH(QString, script);
        QFETCH(QString, resultado);
        TWebBrowserFalso browser;
        browser.FDocumento = true;
        browser.FJanelaHtml = janelaHtml;
        browser.FJanela.globalObject().setProperty(QStringLiteral("resultado"), QStringLiteral("nada"));
        TnParvilonUtils::ExecCommandJS(&browser, script);
        QCOMPARE(browser.FJanela.globalObject().property(QStringLiteral("resultado")).toString(), resultado);
        TnParvilonUtils::ExecCommandJS(static_cast<TnWebBrowser*>(nullptr), script);
    }

    void deleteIECacheExcluiCadaEntradaPeloEndereco()
    {
        TCacheGravador cache;
        cache.FEntradas = {"http://a/1.js", "https://b/img.png", "http://c/p?x=1"};
        cache.FPresas = {"https://b/img.png"};
        TnParvilonUtils::DeleteIECache(cache);
        QCOMPARE(cache.FTentativas, (QStringList{"http://a/1.js", "https://b/img.png", "http://c/p?x=1"}));
        QCOMPARE(cache.FExcluidas, (QStringList{"http://a/1.js", "http://c/p?x=1"}));
        QCOMPARE(cache.FEntradas, QStringList{"https://b/img.png"}); // an entry in use stays
    }

    void deleteIECacheVazio()
    {
        TCacheGravador cache;
        TnParvilonUtils::DeleteIECache(cache);
        QVERIFY(cache.FTentativas.isEmpty());
    }

    void cacheDoSistemaSemWinInetNaoTemEntradas()
    {
        TnCacheInternetSistema cache;
        int entradas = 0;
        cache.ParaCadaEntrada([&](const QString&) { ++entradas; });
        QCOMPARE(entradas, 0);
        QVERIFY(!cache.ExcluirEntrada(QStringLiteral("http://a/1.js")));
        TnParvilonUtils::DeleteIECache();
    }
};

QTEST_MAIN(TestWebBrowserLegado)
#include "nWebBrowserLegado_test.moc"
