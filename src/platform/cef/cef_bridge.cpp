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

// Runs first in every frame, in the page's own world. The forwarders of the extensions call
// __cefNative, which hands the function's name and its arguments, each as [typeof, value], as text
// to the relay of the same frame in the isolated world. Only strings, numbers and booleans carry
// a value: JSON would turn null, undefined and NaN all into null.
const char* const PageScript = R"JS(
(function () {
  'use strict';
  if (Object.prototype.hasOwnProperty.call(window, '__cefNative')) return;
  var dispatch = EventTarget.prototype.dispatchEvent, Custom = CustomEvent, stringify = JSON.stringify,
      map = Array.prototype.map;
  function describe(value) {
    var type = value === null ? 'null' : typeof value;
    if (type === 'string' || type === 'boolean') return [type, value];
    if (type === 'number') return [type, isFinite(value) ? value : String(value)];
    return [type, null];
  }
  Object.defineProperty(window, '__cefNative', { value: function (extension, name, args) {
    var call = [String(extension), String(name), map.call(args, describe)];
    dispatch.call(document, new Custom('%1', { detail: stringify(call) }));
  }});
})();
)JS";

// Runs first in every frame, in an isolated world that the page's scripts cannot reach: only it
// has the channel's transport, in the top frame. A document of an opaque origin relays nothing.
// The top frame asks the launcher whether its document's own origin is served and until the
// answer keeps the calls, in order; a sub-frame hands its calls to the top frame's relay (same
// origin only), which takes them only from a document of its own origin. Refused, the calls are
// dropped here and never reach the launcher.
const char* const RelayScript = R"JS(
(function () {
  'use strict';
  if (window.__cefRelay) return;
  window.__cefRelay = true;
  var origin = self.origin;
  if (origin === 'null') return;
  var isTop = window.top === window;
  var Asking = 0, Served = 1, Refused = 2, state = Asking, pending = [], bridge = null;
  function send(text) {
    var call;
    try { call = JSON.parse(text); } catch (e) { return; }
    if (!Array.isArray(call) || call.length !== 3 || !Array.isArray(call[2])) return;
    bridge.execute(origin, String(call[0]), String(call[1]), call[2]);
  }
  function post(from, text) {
    if (from !== origin || typeof text !== 'string' || state === Refused) return;
    if (state === Served) send(text);
    else if (pending.length < %2) pending.push(text);
  }
  function listener(event) {
    if (isTop) { post(origin, event.detail); return; }
    try { window.top.__cefPost(origin, event.detail); } catch (e) { }
  }
  document.addEventListener('%1', listener);
  if (!isTop) return;
  Object.defineProperty(window, '__cefPost', { value: post });
  var QWebChannel = (function () {
%3
    return QWebChannel;
  })();
  if (!(window.qt && window.qt.webChannelTransport)) return;
  new QWebChannel(window.qt.webChannelTransport, function (channel) {
    bridge = channel.objects.cefBridge;
    bridge.serves(origin, function (served) {
      state = served ? Served : Refused;
      var queued = pending;
      pending = [];
      if (served) queued.forEach(send);
      else document.removeEventListener('%1', listener);
    });
  });
})();
)JS";

// The event that carries a call from the page's world to the relay.
const char* const CallEvent = "cef-native-call";
// Calls a document may make before the launcher has answered; a flood beyond is dropped.
constexpr int PendingLimit = 10000;

QString ChannelLibrary()
{
    QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

QWebEngineScript DocumentCreationScript(const QString& name, const QString& code,
                                        quint32 world = QWebEngineScript::MainWorld)
{
    QWebEngineScript script;
    script.setName(name);
    script.setSourceCode(code);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(world);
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
    case TCefV8Value::TType::String: return TCefV8Value(type, pair.at(1).toString());
    case TCefV8Value::TType::Number: return TCefV8Value(type, NumberOf(pair.at(1)));
    case TCefV8Value::TType::Boolean: return TCefV8Value(type, pair.at(1).toBool());
    default: return TCefV8Value(type, QVariant());
    }
}

// The channel's end on our side: one per page, bound to its browser. Only the relay of the
// isolated world speaks to it, giving the calling document's own origin; a call reaches a
// handler only while the gate serves a document of that origin.
class TCefBridgeObject : public QObject {
    Q_OBJECT
public:
    TCefBridgeObject(TCefBrowser* browser, const TCefBridgeGate* gate, QObject* parent)
        : QObject(parent)
        , FBrowser(browser)
        , FGate(gate)
    {
    }

    Q_INVOKABLE bool serves(const QString& origin) const { return FGate->Trusts(origin); }

    Q_INVOKABLE void execute(const QString& origin, const QString& extension, const QString& name,
                             const QVariantList& arguments)
    {
        if (!FGate->ServesOrigin(origin))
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
    page->setWebChannel(channel, QWebEngineScript::ApplicationWorld);

    const QString event = QString::fromLatin1(CallEvent);
    page->scripts().insert(DocumentCreationScript(
        QStringLiteral("cef-relay"),
        QString::fromLatin1(RelayScript).arg(event, QString::number(PendingLimit), ChannelLibrary()),
        QWebEngineScript::ApplicationWorld));
    page->scripts().insert(
        DocumentCreationScript(QStringLiteral("cef-bridge"), QString::fromLatin1(PageScript).arg(event)));
    for (const TCefExtension& extension : extensions)
        page->scripts().insert(
            DocumentCreationScript(QStringLiteral("cef-extension-") + extension.Name, extension.Code));
}

#include "cef_bridge.moc"
