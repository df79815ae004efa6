// The one answer of a command whose screen is not part of this version.
#pragma once

namespace core {

// Tells the user, through the dialog interface, that the function is not
// available in this version.
void funcaoIndisponivel();

}  // namespace core
