#pragma once

// The launcher's orderly end when the system asks for it (SIGTERM, SIGINT, SIGHUP: a desktop
// logout, a terminal closing, a service manager) and when the display goes away: what a normal
// close keeps is kept, and nothing the run left behind stays.

namespace nEncerramento {

// Turns those signals into requests and watches the toolkit's messages (a display that is
// missing or goes away); called first thing, so that none of these ends the run on the spot.
void VigiarSinais();
// Watches the requests from the event loop; once the application object exists.
void Instalar();
// The exit code the request implies (128 + the signal's number), 0 while none came.
int CodigoDeSaida();

// True once the system asked the run to end: nothing new is opened from then on.
bool Encerrando();

// Closes every window of the run the way a normal close does, without asking anything first.
void FecharTudoSemPerguntas();

} // namespace nEncerramento
