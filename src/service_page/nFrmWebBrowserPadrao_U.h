#pragma once

// The plain browser window of the service request and service list pages.

#include <QString>
#include <QWidget>

#include <memory>

class QTimer;
class TChromiumWindow;

namespace Ui {
class nFrmWebBrowserPadrao;
}

class TnFrmWebBrowserPadrao : public QWidget {
    Q_OBJECT

public:
    explicit TnFrmWebBrowserPadrao(QWidget* AParent = nullptr);
    ~TnFrmWebBrowserPadrao() override;

    void Abrir(const QString& AUrl);

    // The local page shown first; it forwards at once to the address followed by "/".
    static QString PaginaInicial(const QString& AUrl);
    // The address offered to the default browser after a load error.
    static QString UrlParaNavegador(const QString& AUrl);

    TChromiumWindow* FChromiumWindow = nullptr;

protected:
    bool event(QEvent* AEvent) override;

private:
    void FormCreate();
    void Timer1Timer();
    void OnLoadError();
    void DoLoadError();

    std::unique_ptr<Ui::nFrmWebBrowserPadrao> FUi;
    QTimer* Timer1 = nullptr;
    QString FUrl;
};
