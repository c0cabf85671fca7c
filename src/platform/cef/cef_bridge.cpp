#include "cef_bridge.h"

#include <QFile>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include <cmath>
#include <exception>
#include <limits>

namespace {

// Runs first in every frame. The forwarders of the extensions call __cefNative, which sends the
// function's name and its arguments, each as [typeof, value], to the native side; which document
// may call is decided there. Only the top frame has the channel's transport; a sub-frame hands its
// calls to the top frame (same origin only). The channel answers asynchronously: calls made before
// it is ready wait, in order.
// Only strings, numbers and booleans carry a value: JSON would turn null, undefined and NaN all
// into null, and a function would be taken by qwebchannel.js for a reply callback.
const char* const BridgeScript = R"JS(
(function () {
  'use strict';
  if (Object.prototype.hasOwnProperty.call(window, '__cefNative')) return;
  var isTop = window.top === window;
  var pending = [];
  var bridge = null;
  function post(call) {
    if (bridge) bridge.execute(call[0], call[1], call[2]);
    else pending.push(call);
  }
  function describe(value) {
    var type = value === null ? 'null' : typeof value;
    if (type === 'string' || type === 'boolean') return [type, value];
    if (type === 'number') return [type, isFinite(value) ? value : String(value)];
    return [type, null];
  }
  Object.defineProperty(window, '__cefNative', { value: function (extension, name, args) {
    var call = [String(extension), String(name), Array.prototype.map.call(args, describe)];
    if (isTop) { post(call); return; }
    try { window.top.__cefPost(call); } catch (e) { }
  }});
  if (!isTop) return;
  Object.defineProperty(window, '__cefPost', { value: post });
  var QWebChannel = (function () {
%1
    return QWebChannel;
  })();
  if (!(window.qt && window.qt.webChannelTransport)) return;
  new QWebChannel(window.qt.webChannelTransport, function (channel) {
    bridge = channel.objects.cefBridge;
    var queued = pending;
    pending = [];
    queued.forEach(post);
  });
})();
)JS";

QString ChannelLibrary()
{
    QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

QWebEngineScript DocumentCreationScript(const QString& name, const QString& code)
{
    QWebEngineScript script;
    script.setName(name);
    script.setSourceCode(code);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(true);
    return script;
}

TCefV8Value::TType TypeOf(const QString& type)
{
    using T = TCefV8Value::TType;
    static const QHash<QString, T> types{
        {QStringLiteral("undefined"), T::Undefined}, {QStringLiteral("null"), T::Null},
        {QStringLiteral("boolean"), T::Boolean},     {QStringLiteral("number"), T::Number},
        {QStringLiteral("string"), T::String},       {QStringLiteral("object"), T::Object},
        {QStringLiteral("function"), T::Function},   {QStringLiteral("symbol"), T::Symbol},
        {QStringLiteral("bigint"), T::BigInt}};
    return types.value(type, T::Undefined);
}

double NumberOf(const QVariant& value)
{
    if (value.typeId() != QMetaType::QString)
        return value.toDouble();
    const QString text = value.toString();
    if (text == QLatin1String("Infinity"))
        return std::numeric_limits<double>::infinity();
    if (text == QLatin1String("-Infinity"))
        return -std::numeric_limits<double>::infinity();
    return std::numeric_limits<double>::quiet_NaN();
}

TCefV8Value ValueOf(const QVariant& described)
{
    const QVariantList pair = described.toList();
    if (pair.size() != 2)
        return TCefV8Value();
    const TCefV8Value::TType type = TypeOf(pair.at(0).toString());
    switch (type) {
    case TCefV8Value::TType::String:
        return TCefV8Value(type, pair.at(1).toString());
    case TCefV8Value::TType::Number:
        return TCefV8Value(type, NumberOf(pair.at(1)));
    case TCefV8Value::TType::Boolean:
        return TCefV8Value(type, pair.at(1).toBool());
    default:
        return TCefV8Value(type, QVariant());
    }
}

// The channel's end on our side: one per page, bound to its browser. A call reaches a handler
// only while the gate serves the page's document.
class TCefBridgeObject : public QObject {
    Q_OBJECT
public:
    TCefBridgeObject(TCefBrowser* browser, const TCefBridgeGate* gate, QObject* parent)
        : QObject(parent), FBrowser(browser), FGate(gate)
    {
    }

    Q_INVOKABLE void execute(const QString& extension, const QString& name, const QVariantList& arguments)
    {
        if (!FGate->Serves())
            return;
        for (const TCefExtension& registered : RegisteredExtensions()) {
            if (registered.Name != extension || !registered.Functions.contains(name))
                continue;
            TCefV8ValueArray values;
            for (const QVariant& argument : arguments)
                values.append(ValueOf(argument));
            const ICefV8Handler handler = registered.Handler;
            TCefV8ContextScope scope(FBrowser);
            try {
                handler->Execute(name, values);
            } catch (const std::exception& e) {
                // The page's call has long returned; nobody is left to tell.
                qWarning("native function %s failed: %s", qPrintable(name), e.what());
            }
            return;
        }
    }

private:
    TCefBrowser* FBrowser;
    const TCefBridgeGate* FGate;
};

} // namespace

void InstallExtensions(QWebEnginePage* page, TCefBrowser* browser, const TCefBridgeGate* gate)
{
    const std::vector<TCefExtension>& extensions = RegisteredExtensions();
    if (extensions.empty())
        return;
    auto* channel = new QWebChannel(page);
    channel->registerObject(QStringLiteral("cefBridge"), new TCefBridgeObject(browser, gate, channel));
    page->setWebChannel(channel, QWebEngineScript::MainWorld);

    page->scripts().insert(DocumentCreationScript(QStringLiteral("cef-bridge"),
                                                  QString::fromLatin1(BridgeScript).arg(ChannelLibrary())));
    for (const TCefExtension& extension : extensions)
        page->scripts().insert(DocumentCreationScript(QStringLiteral("cef-extension-") + extension.Name,
                                                      extension.Code));
}

#include "cef_bridge.moc"
