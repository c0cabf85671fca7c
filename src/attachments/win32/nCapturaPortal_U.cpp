// Windows has no Wayland session and no desktop portal: the system's grab always serves.

#include "nAnexos_U.h"

#include <QImage>

QImage TnAnexos::CapturarTelaPeloPortal(int) { throw EParvilonErroCaptura(CTextoFalhaCaptura); }
