/*
 * Start-up just reports success and shut-down does nothing.
 */
#include "platform/Com.h"

namespace plat {

bool InitializeCom() { return true; }
void UninitializeCom() {}

} // namespace plat
