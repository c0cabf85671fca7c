#pragma once

// Script extensions: JavaScript code run in every page before the page's own scripts, whose
// `native function NAME();` declarations call a native handler of ours.
//
// Each declared native function becomes a forwarder that sends its arguments, with their script
// types, to the handler through Qt WebChannel. The call is asynchronous: the page's call always
// yields undefined at once and never throws; the handler runs later, on the GUI thread, in the
// order the page made the calls.

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>

class TCefBrowser;

// A script value as the page passed it: its `typeof` and, for strings, numbers and booleans,
// its value. Objects, functions and the other kinds carry their type only.
class TCefV8Value {
public:
    enum class TType { Undefined, Null, Boolean, Number, String, Object, Function, Symbol, BigInt };

    TCefV8Value() = default;
    TCefV8Value(TType type, const QVariant& value)
        : FType(type)
        , FValue(value)
    {
    }

    TType Type() const { return FType; }
    bool IsUndefined() const { return FType == TType::Undefined; }
    bool IsNull() const { return FType == TType::Null; }
    bool IsBool() const { return FType == TType::Boolean; }
    bool IsDouble() const { return FType == TType::Number; }
    bool IsString() const { return FType == TType::String; }
    bool IsObject() const { return FType == TType::Object; }
    bool IsFunction() const { return FType == TType::Function; }

    bool GetBoolValue() const { return FValue.toBool(); }
    // NaN and the infinities keep their value.
    double GetDoubleValue() const { return FValue.toDouble(); }
    QString GetStringValue() const { return FValue.toString(); }

private:
    TType FType = TType::Undefined;
    QVariant FValue;
};

using TCefV8ValueArray = QList<TCefV8Value>;

class TCefV8Handler {
public:
    virtual ~TCefV8Handler() = default;
    // Called for each call of one of the extension's native functions. Returns true when the
    // call was handled.
    virtual bool Execute(const QString& name, const TCefV8ValueArray& arguments) = 0;
};

using ICefV8Handler = std::shared_ptr<TCefV8Handler>;

// The script context of the native call being handled: it names the browser whose page made
// the call. Only valid inside TCefV8Handler::Execute; null elsewhere.
class TCefV8Context {
public:
    static TCefV8Context* GetCurrentContext();
    TCefBrowser* GetBrowser() const { return FBrowser; }

private:
    friend class TCefV8ContextScope;
    explicit TCefV8Context(TCefBrowser* browser)
        : FBrowser(browser)
    {
    }
    TCefBrowser* FBrowser;
};

// Registers an extension for every browser created afterwards. Returns false for an empty
// name, a name already registered or no handler.
bool CefRegisterExtension(const QString& extensionName, const QString& javascriptCode, const ICefV8Handler& handler);
