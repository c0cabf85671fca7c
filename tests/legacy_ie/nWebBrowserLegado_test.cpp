#include "nParvilonClasses_U.h"
#include "nWebBrowserLegado_U.h"

#include <QJSEngine>
#include <QTest>

#include <stdexcept>

namespace {

// A control whose document behaves as a browser's does: writing into a finished document
// starts a new one in its place, Close finishes it, and scripts run in a real script engine
// standing for the document's window.
class TFakeWebBrowser : public TnWebBrowser {
public:
    bool FHasDocument = false;
    bool FDocumentOnNavigate = true;
    bool FHtmlWindow = true;
    QString FContent;
    bool FWriting = false;
    QJSEngine FWindow;

    bool TemDocumento() const override { return FHasDocument; }
    void Navigate(const QString& AUrl) override
    {
        if (!FDocumentOnNavigate || AUrl != QLatin1String("about:blank"))
            return;
        FHasDocument = true;
        FContent.clear();
        FWriting = false;
    }
    void ChamarMetodoDocumento(const QString& AMetodo, const QString& AArgumento) override
    {
        if (!FHasDocument)
            throw std::runtime_error("no document");
        if (AMetodo == QLatin1String("Write")) {
            if (!FWriting)
                FContent.clear();
            FWriting = true;
            FContent += AArgumento;
        } else if (AMetodo == QLatin1String("Close")) {
            FWriting = false;
        } else if (AMetodo != QLatin1String("Clear")) { // clear() does nothing in browsers
            throw std::runtime_error("no such method");
        }
    }
    bool TemJanelaDeDocumentoHtml() const override { return FHasDocument && FHtmlWindow; }
    void ExecScript(const QString& ACodigo, const QString& ALinguagem) override
    {
        if (ALinguagem != QLatin1String("JavaScript"))
            throw std::runtime_error("unknown language");
        if (FWindow.evaluate(ACodigo).isError())
            throw std::runtime_error("script error");
    }
};

class TRecordingCache : public TnCacheInternet {
public:
    QStringList FEntries;
    QStringList FLocked; // in use: deletion fails
    QStringList FDeleted;
    QStringList FAttempts;

    void ParaCadaEntrada(const std::function<void(const QString&)>& AVisitar) override
    {
        const QStringList entries = FEntries;
        for (const QString& e : entries)
            AVisitar(e);
    }
    bool ExcluirEntrada(const QString& AEnderecoOrigem) override
    {
        FAttempts << AEnderecoOrigem;
        if (FLocked.contains(AEnderecoOrigem))
            return false;
        FEntries.removeOne(AEnderecoOrigem);
        FDeleted << AEnderecoOrigem;
        return true;
    }
};

} // namespace

class TestWebBrowserLegado : public QObject {
    Q_OBJECT

private slots:
    void setHtml_data()
    {
        QTest::addColumn<bool>("hasDocument");
        QTest::addColumn<QString>("before");
        QTest::newRow("no document: a blank one receives the HTML") << false << QString();
        QTest::newRow("a finished document is replaced") << true << QStringLiteral("<p>velho</p>");
    }
    void setHtml()
    {
        QFETCH(bool, hasDocument);
        QFETCH(QString, before);
        TFakeWebBrowser browser;
        browser.FHasDocument = hasDocument;
        browser.FContent = before;
        TnParvilonUtils::SetHtmlWebBrowser(&browser, QStringLiteral("<p>Olá</p>"));
        QCOMPARE(browser.FContent, QStringLiteral("<p>Olá</p>"));
        QVERIFY(!browser.FWriting);
        // Written again, the new HTML takes the old one's place.
        TnParvilonUtils::SetHtmlWebBrowser(&browser, QStringLiteral("<p>Novo</p>"));
        QCOMPARE(browser.FContent, QStringLiteral("<p>Novo</p>"));
    }

    void setHtmlSemDocumentoEhErroClaro()
    {
        TFakeWebBrowser browser;
        browser.FDocumentOnNavigate = false;
        QVERIFY_THROWS_EXCEPTION(EParvilonError, TnParvilonUtils::SetHtmlWebBrowser(&browser, "<p/>"));
        QVERIFY(browser.FContent.isEmpty());
        TnParvilonUtils::SetHtmlWebBrowser(nullptr, "<p/>");
    }

    void execCommandJS_data()
    {
        QTest::addColumn<bool>("htmlWindow");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("result");
        QTest::newRow("HTML document with a window: the script runs there") << true << "resultado = 'fechado';"
                                                                            << "fechado";
        QTest::newRow("a failing script is ignored") << true << "resultado = 'antes'; throw new Error('x');"
                                                     << "antes";
        QTest::newRow("no HTML window: nothing runs") << false << "resultado = 'fechado';"
                                                      << "nada";
    }
    void execCommandJS()
    {
        QFETCH(bool, htmlWindow);
        QFETCH(QString, script);
        QFETCH(QString, result);
        TFakeWebBrowser browser;
        browser.FHasDocument = true;
        browser.FHtmlWindow = htmlWindow;
        browser.FWindow.globalObject().setProperty(QStringLiteral("resultado"), QStringLiteral("nada"));
        TnParvilonUtils::ExecCommandJS(&browser, script);
        QCOMPARE(browser.FWindow.globalObject().property(QStringLiteral("resultado")).toString(), result);
        TnParvilonUtils::ExecCommandJS(static_cast<TnWebBrowser*>(nullptr), script);
    }

    void deleteIECacheExcluiCadaEntradaPeloEndereco()
    {
        TRecordingCache cache;
        cache.FEntries = {"http://a/1.js", "https://b/img.png", "http://c/p?x=1"};
        cache.FLocked = {"https://b/img.png"};
        TnParvilonUtils::DeleteIECache(cache);
        QCOMPARE(cache.FAttempts, (QStringList{"http://a/1.js", "https://b/img.png", "http://c/p?x=1"}));
        QCOMPARE(cache.FDeleted, (QStringList{"http://a/1.js", "http://c/p?x=1"}));
        QCOMPARE(cache.FEntries, QStringList{"https://b/img.png"}); // an entry in use stays
    }

    void deleteIECacheVazio()
    {
        TRecordingCache cache;
        TnParvilonUtils::DeleteIECache(cache);
        QVERIFY(cache.FAttempts.isEmpty());
    }

    void cacheDoSistemaSemWinInetNaoTemEntradas()
    {
        TnCacheInternetSistema cache;
        int entries = 0;
        cache.ParaCadaEntrada([&](const QString&) { ++entries; });
        QCOMPARE(entries, 0);
        QVERIFY(!cache.ExcluirEntrada(QStringLiteral("http://a/1.js")));
        TnParvilonUtils::DeleteIECache();
    }
};

QTEST_MAIN(TestWebBrowserLegado)
#include "nWebBrowserLegado_test.moc"
