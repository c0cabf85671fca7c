#pragma once

// The runtime's files on disk: the check made before Qt WebEngine sees them (it aborts on a
// missing resource pack, helper or ICU data and crashes on a damaged pack), and the cookie
// store's place.

#include <QString>

struct TCefEngineFiles {
    QString HelperPath; // the helper process, when found
    QString Problem; // empty when the files look usable
};

// needsIcuData: Qt WebEngine was built with its own ICU, whose icudtl.dat lies beside the
// resource packs (Qt's Windows builds); a build on the system's ICU has none.
TCefEngineFiles CheckEngineFiles(const QString& frameworkDir, const QString& resourcesDir, const QString& localesDir,
                                 bool needsIcuData);

// Qt WebEngine keeps cookies in <user data>/Cookies. A link from there into the cookies folder
// keeps the store where the settings say. An existing store is left in place, so no cookie is lost.
void LinkCookieStore(const QString& userDataPath, const QString& cookiesPath);
