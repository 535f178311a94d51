/*
 * Builds one InterfaceAddress per getifaddrs entry, in list order, or returns nothing when the
 * call fails.
 */
#include "linux/SystemInterfaces.h"

#include <ifaddrs.h>

#include <memory>

namespace glucolamp {

std::optional<std::vector<InterfaceAddress>> SystemInterfaces::addresses() {
    ifaddrs* head = nullptr;
    if (::getifaddrs(&head) != 0) return std::nullopt;
    // Frees the whole list on return, or when growing the vector throws; entry pointers are valid
    // only until then.
    const std::unique_ptr<ifaddrs, decltype(&::freeifaddrs)> list(head, &::freeifaddrs);
    std::vector<InterfaceAddress> entries;
    for (const ifaddrs* entry = head; entry; entry = entry->ifa_next) {
        entries.push_back(InterfaceAddress{
            entry->ifa_name ? entry->ifa_name : "",
            entry->ifa_addr ? entry->ifa_addr->sa_family : InterfaceAddress::kFamilyNone,
            entry->ifa_flags,
        });
    }
    return entries;
}

}  // namespace glucolamp
