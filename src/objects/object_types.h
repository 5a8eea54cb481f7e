// The register functions of the modules that own object types, called once when the
// registry is first used (a module loaded later registers itself through
// registerObjectType when it starts).
#pragma once

namespace ferry {

void registerRectangleRecords();
void registerNotifyIconRecords();
void registerApplicationObject();
void registerStreams();      // file and memory streams (46, 47)
void registerRegistry();     // the registry object (72)
void registerStringLists();  // string lists (74)

}  // namespace ferry
