#pragma once
// The toolkit's own texts (standard buttons, the file dialog, the page's context menu) in the
// user's language, and the system's error texts with them.

class QLocale;

namespace nTraducoes {

// Installs Qt's and Qt WebEngine's catalogues for the locale, with the launcher's own for what the
// system has none of; returns how many were installed. Call once, after the application object.
int Carregar(const QLocale& ALocal);

} // namespace nTraducoes
