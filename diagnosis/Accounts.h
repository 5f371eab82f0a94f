// The user running the program and the groups that give access to a device.
#pragma once

#include <sys/types.h>

#include <string>

namespace dovra::diagnosis {

std::string UserName();
// The group's name, or its number when it has none.
std::string GroupName(gid_t gid);
// Whether this process holds the group (effective or supplementary).
bool ProcessHasGroup(gid_t gid);
// Whether the account is in the group by the group database (the next session will hold it).
bool AccountInGroup(const std::string& user, gid_t gid);

}  // namespace dovra::diagnosis
