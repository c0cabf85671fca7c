#pragma once

// The entry's Windows version gate: the launcher refuses Windows XP and Vista and offers the
// service in the default browser instead.

#include <QString>

// True when the system is neither Windows XP nor Windows Vista.
bool EhVersaoWindowsSuportada();
// The same test over a given product name.
bool EhVersaoWindowsSuportada(const QString& ANomeProduto);
// True when start-up may go on; on refusal asks whether to open the service in the browser.
bool ValidarVersaoWindows();
void AbrirNoNavegadorPadrao();
