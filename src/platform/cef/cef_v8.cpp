#include "cef_bridge.h"

#include <QRegularExpression>

namespace {

std::vector<TCefExtension>& Extensions()
{
    static std::vector<TCefExtension> extensions;
    return extensions;
}

TCefV8Context* CurrentContext = nullptr;

QString JsStringLiteral(const QString& text)
{
    QString literal = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == u'"' || c == u'\\')
            literal += u'\\';
        if (c.unicode() < 0x20 || c == QChar(0x2028) || c == QChar(0x2029))
            literal += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar(u'0'));
        else
            literal += c;
    }
    return literal + u'"';
}

} // namespace

const std::vector<TCefExtension>& RegisteredExtensions() { return Extensions(); }

TCefV8Context* TCefV8Context::GetCurrentContext() { return CurrentContext; }

TCefV8ContextScope::TCefV8ContextScope(TCefBrowser* browser)
    : FContext(browser)
    , FPrevious(CurrentContext)
{
    CurrentContext = &FContext;
}

TCefV8ContextScope::~TCefV8ContextScope() { CurrentContext = FPrevious; }

bool CefRegisterExtension(const QString& extensionName, const QString& javascriptCode, const ICefV8Handler& handler)
{
    if (extensionName.isEmpty() || !handler)
        return false;
    for (const TCefExtension& existing : Extensions())
        if (existing.Name == extensionName)
            return false;

    // `native function NAME();` declares NAME in the enclosing scope; a function declaration of
    // the same name that forwards its arguments keeps that scope.
    static const QRegularExpression declaration(
        QStringLiteral(R"(native\s+function\s+([A-Za-z_$][A-Za-z0-9_$]*)\s*\(\s*\)\s*;)"));
    TCefExtension extension{extensionName, QString(), {}, handler};
    QString code;
    qsizetype last = 0;
    for (auto it = declaration.globalMatch(javascriptCode); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString name = match.captured(1);
        extension.Functions.insert(name);
        code += javascriptCode.mid(last, match.capturedStart() - last);
        code += QStringLiteral("function %1() { __cefNative(%2, %3, arguments); }")
                    .arg(name, JsStringLiteral(extensionName), JsStringLiteral(name));
        last = match.capturedEnd();
    }
    code += javascriptCode.mid(last);
    extension.Code = code;
    Extensions().push_back(std::move(extension));
    return true;
}
