#include "cef_process_message.h"

std::shared_ptr<TCefProcessMessage> TCefProcessMessage::New(const QString& name)
{
    return std::make_shared<TCefProcessMessage>(name);
}

void TCefProcessMessage::SetString(int index, const QString& value)
{
    if (index < 0)
        return;
    while (FArguments.size() <= index)
        FArguments.append(QString());
    FArguments[index] = value;
}

QString TCefProcessMessage::GetString(int index) const
{
    return index >= 0 && index < FArguments.size() ? FArguments.at(index) : QString();
}
