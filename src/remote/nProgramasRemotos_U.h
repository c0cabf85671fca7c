#pragma once

// The locator of installed helper programs.

#include <QString>
#include <QStringList>

namespace TnParvilonUtils {

QString PegarPathPasta(const QStringList& APathsPossiveis, const QString& APathArqCache, const QString& ANome,
                       const QString& AExeObrigatorio);

} // namespace TnParvilonUtils
