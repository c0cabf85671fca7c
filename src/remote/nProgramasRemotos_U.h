#pragma once

// The locator of installed helper programs.

#include <QString>
#include <QStringList>

namespace TnParvilonUtils {

QString PegarPathPasta(const QStringList& _APathsPossiveis, const QString& _APathArqCache, const QString& _ANome,
                       const QString& _AExeObrigatorio);

} // namespace TnParvilonUtils
