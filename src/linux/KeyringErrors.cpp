/*
 * Sorts a failed D-Bus call by the domain and code of its GError into an absent keyring or an
 * unanswered call.
 */
#include "linux/KeyringErrors.h"

#include <gio/gio.h>

namespace glucolamp {

KeyringAnswer reasonFor(const GError* error) {
    // Codes are numbered per domain, so the domain is tested first; a cancellation comes in GIO's
    // own domain, and it and a null error both end as NoAnswer.
    if (error && error->domain == G_DBUS_ERROR) {
        switch (error->code) {
            case G_DBUS_ERROR_SERVICE_UNKNOWN:
            case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
            case G_DBUS_ERROR_UNKNOWN_METHOD:  // someone owns the name, but it is no keyring
            case G_DBUS_ERROR_UNKNOWN_OBJECT:
            case G_DBUS_ERROR_UNKNOWN_INTERFACE:
            // The spawn errors mean that the bus tried to start the service and could not.
            case G_DBUS_ERROR_SPAWN_EXEC_FAILED:
            case G_DBUS_ERROR_SPAWN_FORK_FAILED:
            case G_DBUS_ERROR_SPAWN_CHILD_EXITED:
            case G_DBUS_ERROR_SPAWN_CHILD_SIGNALED:
            case G_DBUS_ERROR_SPAWN_FAILED:
            case G_DBUS_ERROR_SPAWN_SETUP_FAILED:
            case G_DBUS_ERROR_SPAWN_CONFIG_INVALID:
            case G_DBUS_ERROR_SPAWN_SERVICE_INVALID:
            case G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND:
            case G_DBUS_ERROR_SPAWN_PERMISSIONS_INVALID:
            case G_DBUS_ERROR_SPAWN_FILE_INVALID:
            case G_DBUS_ERROR_SPAWN_NO_MEMORY: return KeyringAnswer::NoKeyring;
            default: break;
        }
    }
    return KeyringAnswer::NoAnswer;
}

}  // namespace glucolamp
