/*
 * Looks up the effective user's name, a group's name and group membership through the reentrant
 * passwd and group database calls, each into a fixed local buffer. When a lookup fails or finds no
 * entry, the name functions fall back to the decimal id. ProcessHasGroup asks the running process
 * and AccountInGroup asks the databases, so the two can disagree until a new session starts.
 */
#include "Accounts.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace dovra::diagnosis {

std::string UserName() {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found)
    return found->pw_name;
  return std::to_string(::geteuid());
}

std::string GroupName(gid_t gid) {
  std::vector<char> buffer(16384);
  group entry{};
  group* found = nullptr;
  if (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
    return found->gr_name;
  return std::to_string(gid);
}

bool ProcessHasGroup(gid_t gid) {
  if (::getegid() == gid) return true;
  const int count = ::getgroups(0, nullptr);
  if (count <= 0) return false;
  std::vector<gid_t> groups(static_cast<std::size_t>(count));
  const int got = ::getgroups(count, groups.data());
  for (int i = 0; i < got; ++i)
    if (groups[static_cast<std::size_t>(i)] == gid) return true;
  return false;
}

bool AccountInGroup(const std::string& user, gid_t gid) {
  std::vector<char> buffer(65536);
  passwd account{};
  passwd* foundAccount = nullptr;
  if (::getpwnam_r(user.c_str(), &account, buffer.data(), buffer.size(), &foundAccount) == 0 &&
      foundAccount && foundAccount->pw_gid == gid)
    return true;
  // The passwd entry is not read past this point, so the group lookup reuses the same buffer.
  group entry{};
  group* found = nullptr;
  if (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return false;
  for (char** member = found->gr_mem; member && *member; ++member)
    if (user == *member) return true;
  return false;
}

}  // namespace dovra::diagnosis
