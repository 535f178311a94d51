#pragma once

namespace glucolamp {
class ChildProcess;
class InterfaceList;
}  // namespace glucolamp

// The backends installed with Net::install, shared by the request layer, the transport and
// the interface list.
namespace glucolamp::Net::detail {

ChildProcess& processes();
InterfaceList& interfaces();

}  // namespace glucolamp::Net::detail
