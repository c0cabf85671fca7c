#pragma once

// Inside the layer: the registered script extensions and how a page gets them.

#include "cef_bridge_gate.h"
#include "cef_v8.h"

#include <QSet>
#include <QString>

#include <vector>

class QWebEnginePage;

struct TCefExtension {
    QString Name;
    QString Code; // with each native declaration turned into a forwarder
    QSet<QString> Functions; // the declared native function names
    ICefV8Handler Handler;
};

const std::vector<TCefExtension>& RegisteredExtensions();

// Gives the page every registered extension, at document creation of each of its frames, and
// the channel that carries the native calls of the documents the gate serves to the handlers.
void InstallExtensions(QWebEnginePage* page, TCefBrowser* browser, const TCefBridgeGate* gate);

// Makes a browser the current script context while a handler runs.
class TCefV8ContextScope {
public:
    explicit TCefV8ContextScope(TCefBrowser* browser);
    ~TCefV8ContextScope();
    TCefV8ContextScope(const TCefV8ContextScope&) = delete;
    TCefV8ContextScope& operator=(const TCefV8ContextScope&) = delete;

private:
    TCefV8Context FContext;
    TCefV8Context* FPrevious;
};
