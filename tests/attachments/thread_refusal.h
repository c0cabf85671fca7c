#pragma once

// The operating system refusing a thread, as when the process has reached its limit: this test
// executable's own pthread_create wins over the C library's for every caller and forwards to it
// unless a refusal is armed.

namespace thread_refusal {

// The next thread the C++ library starts from the calling thread gets EAGAIN.
void RefuseNext();
void Disarm();
int Refused();

} // namespace thread_refusal
