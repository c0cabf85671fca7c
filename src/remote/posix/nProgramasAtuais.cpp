#include "nProgramasDoSistema_U.h"

const TnProgramasDoSistema& TnProgramasDoSistema::Atual() { return Linux(); }
