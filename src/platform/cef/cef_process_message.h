#pragma once

// A process message: a name and a list of strings, carried from the page side of the runtime
// to its browser side.

#include <QString>
#include <QStringList>

#include <memory>

enum class TCefProcessId { PID_BROWSER, PID_RENDERER };

class TCefProcessMessage {
public:
    static std::shared_ptr<TCefProcessMessage> New(const QString& name);

    explicit TCefProcessMessage(const QString& name)
        : FName(name)
    {
    }

    QString GetName() const { return FName; }
    // The argument list: strings by index; setting an index past the end grows the list with
    // empty strings.
    void SetString(int index, const QString& value);
    QString GetString(int index) const;
    int GetSize() const { return static_cast<int>(FArguments.size()); }

private:
    QString FName;
    QStringList FArguments;
};

using ICefProcessMessage = std::shared_ptr<TCefProcessMessage>;
