#pragma once

#include <glib.h>

#include "platform/SecretStore.h"

namespace glucolamp {

// What a failed call to the keyring says: NoKeyring when nothing on the bus answers as a keyring
// (no owner of the name, or an owner that is no Secret Service), otherwise NoAnswer (an error,
// a cancellation at a bound, a hang).
KeyringAnswer reasonFor(const GError* error);

}  // namespace glucolamp
