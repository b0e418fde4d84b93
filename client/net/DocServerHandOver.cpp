/*
 * Gives the current room the measured list; without a room, drops it.
 */
#include "DocServerHandOver.h"

#include "CData.h"

void HandDocServersToRoom(const std::vector<DocServerRecord>& servers) {
  if (CClassRoom* room = CData::Instance().GetRoom())
    room->SetDocServers(servers);
}
