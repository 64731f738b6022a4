#pragma once
// Component-object start-up has no counterpart here: callers that bracket their
// window work with it keep their shape, and the answer is always success.

namespace plat {

bool InitializeCom();
void UninitializeCom();

} // namespace plat
