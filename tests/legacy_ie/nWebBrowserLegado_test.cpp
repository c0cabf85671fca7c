#include "nParvilonClasses_U.h"
#include "nWebBrowserLegado_U.h"

#include <QTest>

#include <stdexcept>

namespace {

// Records what is asked of the control; the document appears on navigation when told so.
class TWebBrowserGravador : public TnWebBrowser {
public:
    bool FDocumento = false;
    bool FDocumentoAoNavegar = true;
    bool FJanelaHtml = true;
    bool FScriptFalha = false;
    QStringList FChamadas;

    bool TemDocumento() const override { return FDocumento; }
    void Navigate(const QString& _AUrl) override
    {
        FChamadas << "Navigate " + _AUrl;
        FDocumento = FDocumentoAoNavegar;
    }
    void ChamarMetodoDocumento(const QString& _AMetodo, const QString& _AArgumento) override
    {
        FChamadas << (_AArgumento.isNull() ? _AMetodo : _AMetodo + " " + _AArgumento);
    }
    bool TemJanelaDeDocumentoHtml() const override { return FJanelaHtml; }
    void ExecScript(const QString& _ACodigo, const QString& _ALinguagem) override
    {
        FChamadas << "execScript " + _ALinguagem + " " + _ACodigo;
        if (FScriptFalha)
            throw std::runtime_error("script error");
    }
};

class TCacheGravador : public TnCacheInternet {
public:
    QStringList FEntradas;
    QStringList FPresas; // in use: deletion fails
    QStringList FExcluidas;
    QStringList FTentativas;

    void ParaCadaEntrada(const std::function<void(const QString&)>& _AVisitar) override
    {
        const QStringList entradas = FEntradas;
        for (const QString& e : entradas)
            _AVisitar(e);
    }
    bool ExcluirEntrada(const QString& _AEnderecoOrigem) override
    {
        FTentativas << _AEnderecoOrigem;
        if (FPresas.contains(_AEnderecoOrigem))
            return false;
        FEntradas.removeOne(_AEnderecoOrigem);
        FExcluidas << _AEnderecoOrigem;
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
        QTest::addColumn<QStringList>("chamadas");
        const QString html = QStringLiteral("<p>Olá</p>");
        QTest::newRow("no document: about:blank first")
            << false << QStringList{"Navigate about:blank", "Clear", "Write " + html, "Close"};
        QTest::newRow("document there: written at once") << true << QStringList{"Clear", "Write " + html, "Close"};
    }
    void setHtml()
    {
        QFETCH(bool, temDocumento);
        QFETCH(QStringList, chamadas);
        TWebBrowserGravador browser;
        browser.FDocumento = temDocumento;
        TnParvilonUtils::SetHtmlWebBrowser(&browser, QStringLiteral("<p>Olá</p>"));
        QCOMPARE(browser.FChamadas, chamadas);
    }

    void setHtmlSemDocumentoEhErroClaro()
    {
        TWebBrowserGravador browser;
        browser.FDocumentoAoNavegar = false;
        QVERIFY_THROWS_EXCEPTION(EParvilonError, TnParvilonUtils::SetHtmlWebBrowser(&browser, "<p/>"));
        QCOMPARE(browser.FChamadas, QStringList{"Navigate about:blank"});
        TnParvilonUtils::SetHtmlWebBrowser(nullptr, "<p/>");
    }

    void execCommandJS_data()
    {
        QTest::addColumn<bool>("janelaHtml");
        QTest::addColumn<bool>("scriptFalha");
        QTest::addColumn<QStringList>("chamadas");
        QTest::newRow("HTML document with a window") << true << false
                                                     << QStringList{"execScript JavaScript closeChat();"};
        QTest::newRow("script error is ignored") << true << true << QStringList{"execScript JavaScript closeChat();"};
        QTest::newRow("no HTML window: nothing runs") << false << false << QStringList{};
    }
    void execCommandJS()
    {
        QFETCH(bool, janelaHtml);
        QFETCH(bool, scriptFalha);
        QFETCH(QStringList, chamadas);
        TWebBrowserGravador browser;
        browser.FDocumento = true;
        browser.FJanelaHtml = janelaHtml;
        browser.FScriptFalha = scriptFalha;
        TnParvilonUtils::ExecCommandJS(&browser, QStringLiteral("closeChat();"));
        QCOMPARE(browser.FChamadas, chamadas);
        TnParvilonUtils::ExecCommandJS(static_cast<TnWebBrowser*>(nullptr), QStringLiteral("closeChat();"));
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
