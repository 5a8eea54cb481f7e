// The register functions of the modules that own object types, called once when the
// registry is first used (a module loaded later registers itself through
// registerObjectType when it starts).
#pragma once

namespace ferry {

void registerRectangleRecords();
void registerNotifyIconRecords();
void registerApplicationObject();

}  // namespace ferry
